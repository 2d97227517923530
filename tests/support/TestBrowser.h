#pragma once
// The test browser (tests/support/testbrowser): a local server of our own
// that stands in for the platform's browser application while a test runs,
// and records every call it receives. And helpers for tests that drive the
// platform's own browser.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "vetch/sys/win32/Handles.h"

namespace testsupport {

/// One call or event that the test browser recorded.
struct BrowserRecord {
  /// Performance-counter time at which it was recorded.
  std::int64_t ticks = 0;
  std::string text;
};

class TestBrowser {
 public:
  /// Starts the test browser with these settings ("key=value", see
  /// testbrowser/Main.cpp) and waits until creations of the browser's class
  /// reach it. Throws vetch::core::Exception when it cannot start.
  explicit TestBrowser(const std::vector<std::string>& settings = {});
  /// Fails the test unless the browser has ended by itself, every object it
  /// handed out released (waits up to 10 s for that); else stops it and shows
  /// what it still held.
  ~TestBrowser();
  TestBrowser(const TestBrowser&) = delete;
  TestBrowser& operator=(const TestBrowser&) = delete;

  /// Everything it recorded so far, in order.
  std::vector<BrowserRecord> records() const;
  /// The texts of the records.
  std::vector<std::string> lines() const;
  /// The calls it received: the texts without the lines on its own life
  /// ("ready", "made ...", "gone ...", "leak ...", "end ...").
  std::vector<std::string> calls() const;
  /// Waits up to the limit for it to end by itself; true when it did, after
  /// everything it handed out was released.
  bool endsByItself(std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  TempFolder folder_;
  vetch::sys::win32::UniqueHandle ready_;
  vetch::sys::win32::UniqueHandle stop_;
  vetch::sys::win32::UniqueHandle process_;
};

/// Performance-counter ticks as milliseconds.
double ticksToMs(std::int64_t ticks);

/// Closes every window of the platform's browser application (class
/// IEFrame), which under Wine outlives Quit once it has been shown.
void closeBrowserWindows();
/// True when no process of the platform's browser application (iexplore.exe)
/// runs, waiting up to the limit for that.
bool browserProcessesGone(std::chrono::milliseconds limit);

/// Held by a test that drives the platform's own browser, so that no test
/// browser holds the class meanwhile. Throws vetch::core::Exception when it
/// cannot be had within 40 s.
class PlatformBrowserLock {
 public:
  PlatformBrowserLock();
  ~PlatformBrowserLock();
  PlatformBrowserLock(const PlatformBrowserLock&) = delete;
  PlatformBrowserLock& operator=(const PlatformBrowserLock&) = delete;

 private:
  vetch::sys::win32::UniqueHandle mutex_;
};

}  // namespace testsupport
