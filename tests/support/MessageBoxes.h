#pragma once
// Finds the message boxes another process shows, reads them and presses OK.

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "vetch/sys/win32/Windows.h"

namespace testsupport {

/// One message box as the program showed it.
struct BoxSeen {
  std::string caption;
  std::string text;
  bool operator==(const BoxSeen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const BoxSeen& box);

/// Reads and answers with OK every box the process shows now, handing each
/// to `seen`; returns when none is left or the deadline has passed.
void answerBoxes(DWORD processId, std::chrono::steady_clock::time_point deadline,
                 const std::function<void(BoxSeen)>& seen);

}  // namespace testsupport
