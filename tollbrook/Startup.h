#pragma once
// The module start-ups and shut-downs of the process, in one place so that a
// test program can run exactly what the tool runs before its entry routine.

namespace tollbrook {

/// Runs every module's one-time start-up, each after the start-ups of the
/// modules it imports. A failure passes to the caller.
void startModules();
/// Runs the module shut-downs in reverse order.
void stopModules();

}  // namespace tollbrook
