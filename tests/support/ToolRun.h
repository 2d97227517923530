#pragma once
// Runs a console program for real, in a folder of its own, and answers the
// message boxes it shows.

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/MessageBoxes.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

struct RunResult {
  /// Standard output, byte for byte.
  std::string output;
  unsigned long exitCode = 0;
  /// Every message box the program showed, in order; each was answered with OK.
  std::vector<BoxSeen> boxes;
};

/// A temporary folder (its name holds a non-ASCII character) with a copy of
/// a program in it, so that what the program writes beside itself lands here.
class ToolFolder : public TempFolder {
 public:
  /// Copies the program (UTF-8 Windows path); throws vetch::core::Exception
  /// when that fails.
  explicit ToolFolder(std::string_view programPath);

  /// The copy.
  std::string exePath() const { return path() + exeName_; }

  /// Runs the copy with these arguments, in a working folder of its own,
  /// with standard input from NUL and standard error dropped. Message boxes
  /// of the program are recorded and answered with OK as they appear. A
  /// program still running after `limit` is ended and the current test
  /// fails with what was seen so far. Throws vetch::core::Exception when the
  /// program cannot be started.
  RunResult run(const std::vector<std::string>& args,
                std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
  /// The process id of the current run, from before the program's first
  /// step; for a server that must name it. 0 before any run.
  unsigned long processId() const { return processId_; }

 private:
  std::string exeName_;
  mutable std::atomic<unsigned long> processId_{0};
};

/// Where the build puts tollbrook.exe, as a UTF-8 Windows path.
inline std::string tollbrookExePath() { return TOLLBROOK_EXE; }

}  // namespace testsupport
