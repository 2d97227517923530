#pragma once
// Running pieces of the tool inside the test program: its process-wide
// objects, its standard output, and the message boxes it shows.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/MessageBoxes.h"
#include "vetch/sys/win32/Handles.h"

namespace intool {

/// Standard output goes into a pipe while this lives; text() has it all.
class CapturedOutput {
 public:
  CapturedOutput();
  ~CapturedOutput();
  /// Restores standard output and gives everything written meanwhile.
  std::string text();

 private:
  HANDLE original_;
  vetch::sys::win32::UniqueHandle read_;
  vetch::sys::win32::UniqueHandle write_;
  std::string output_;
  std::thread reader_;
};

/// Answers with OK every message box this process shows while it lives.
class BoxAnswerer {
 public:
  BoxAnswerer();
  ~BoxAnswerer();
  std::vector<testsupport::BoxSeen> boxes();

 private:
  std::atomic<bool> stop_ = false;
  std::mutex lock_;
  std::vector<testsupport::BoxSeen> boxes_;
  std::thread thread_;
};

}  // namespace intool
