/*
 * Captures standard output through a pipe drained by a reader thread, answers this process's
 * message boxes from a polling thread, and registers a test environment that sets up and tears
 * down the tool's globals once around all tests. Both helper classes start their threads in the
 * constructor and join them before destruction ends.
 */
#include "tests/tollbrook/InProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "tollbrook/Config.h"

namespace intool {

CapturedOutput::CapturedOutput() : original_(GetStdHandle(STD_OUTPUT_HANDLE)) {
  if (!CreatePipe(read_.put(), write_.put(), nullptr, 0)) throw std::runtime_error("cannot create a pipe");
  // Only the process's standard handle is swapped, so code that looks up the handle afterwards
  // writes into the pipe.
  SetStdHandle(STD_OUTPUT_HANDLE, write_.get());
  // Draining continuously keeps writers from blocking on a full pipe; the loop ends when ReadFile
  // fails once the write end is closed.
  reader_ = std::thread([this] {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read_.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) output_.append(buffer, got);
  });
}

// Joins the reader even when text() was never called; a repeated call finds nothing joinable and
// returns the same output.
CapturedOutput::~CapturedOutput() { text(); }

// Order matters: restore the handle, close the write end so the reader sees the end, join, then
// close the read end.
std::string CapturedOutput::text() {
  if (reader_.joinable()) {
    SetStdHandle(STD_OUTPUT_HANDLE, original_);
    write_.reset();
    reader_.join();
    read_.reset();
  }
  return output_;
}

BoxAnswerer::BoxAnswerer()
    : thread_([this] {
        // stop_ is checked only between answerBoxes calls, so the destructor's join waits for the
        // current call to return.
        while (!stop_) {
          testsupport::answerBoxes(GetCurrentProcessId(),
                                   std::chrono::steady_clock::now() + std::chrono::seconds(5),
                                   [this](testsupport::BoxSeen box) {
                                     // boxes() reads this vector from another thread, hence the
                                     // lock.
                                     std::lock_guard<std::mutex> hold(lock_);
                                     boxes_.push_back(std::move(box));
                                   });
          Sleep(10);
        }
      }) {}

BoxAnswerer::~BoxAnswerer() {
  stop_ = true;
  thread_.join();
}

std::vector<testsupport::BoxSeen> BoxAnswerer::boxes() {
  std::lock_guard<std::mutex> hold(lock_);
  return boxes_;
}

namespace {

// The tool's process-wide objects, made once as the tool's start-up does.
class ToolGlobals : public ::testing::Environment {
 public:
  void SetUp() override { tollbrook::setUpGlobals(); }
  void TearDown() override { tollbrook::tearDownGlobals(); }
};

// Registered during static initialisation; Google Test takes ownership of the environment and runs
// its SetUp before any test.
const auto* const globals = ::testing::AddGlobalTestEnvironment(new ToolGlobals);

}  // namespace

}  // namespace intool
