/*
 * Runs a copied program as a child process and collects what it produced. ToolFolder copies the
 * program into a temporary folder once. Each run starts the copy suspended in a new working folder
 * and puts it into a job object. A reader thread drains its standard output while the program is
 * polled, and its message boxes are answered between polls. The job is ended after every run, so
 * the pipe closes and the reader can be joined.
 */
#include "tests/support/ToolRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <thread>

#include "tests/support/CommandLine.h"
#include "tests/support/MessageBoxes.h"
#include "vetch/sys/win32/Handles.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/SpecPath.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace testsupport {
namespace {

using Clock = std::chrono::steady_clock;
using vetch::sys::win32::UniqueHandle;
using vetch::core::Exception;
using vetch::sys::win32::systemMessage;
using vetch::text::fromUtf16;
using vetch::text::toUtf16;

constexpr DWORD kPollMs = 20;

// Must be called straight after the failing call, before any other call can change the thread's
// last error; that is why the job failure path builds its error before TerminateProcess.
Exception lastError(std::string_view what) {
  return Exception(std::string(what) + ": " + systemMessage(GetLastError()));
}

// True when the process ended before the deadline.
bool watch(HANDLE process, DWORD processId, Clock::time_point deadline, std::vector<BoxSeen>& boxes) {
  // A box left open blocks the program, so boxes are answered between the short waits rather than
  // after them.
  while (WaitForSingleObject(process, kPollMs) == WAIT_TIMEOUT) {
    if (Clock::now() >= deadline) return false;
    answerBoxes(processId, deadline, [&](BoxSeen box) { boxes.push_back(std::move(box)); });
  }
  return true;
}

void readAll(HANDLE pipe, std::string& output) {
  char buffer[4096];
  DWORD got = 0;
  // Ends when every writer has closed its end.
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr)) output.append(buffer, got);
}

}  // namespace

ToolFolder::ToolFolder(std::string_view programPath) : TempFolder("run-\xC3\xA4-") {
  const std::string program(programPath);
  // The file name is whatever follows the directory part that directoryOf gives.
  exeName_ = program.substr(vetch::sys::win32::directoryOf(program).size());
  // TRUE makes the copy fail when a file of that name is already there.
  if (!CopyFileW(toUtf16(program).c_str(), toUtf16(exePath()).c_str(), TRUE)) {
    throw lastError("Cannot copy \"" + program + "\" to \"" + path() + "\"");
  }
}

RunResult ToolFolder::run(const std::vector<std::string>& args, std::chrono::milliseconds limit) const {
  const TempFolder workFolder("cwd-");
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle outputRead;
  UniqueHandle outputWrite;
  if (!CreatePipe(outputRead.put(), outputWrite.put(), &inheritable, 0)) throw lastError("Cannot create a pipe");
  // Only the write end goes to the child; the read end stays with this process.
  SetHandleInformation(outputRead.get(), HANDLE_FLAG_INHERIT, 0);
  const vetch::sys::win32::FileHandle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!nul) throw lastError("Cannot open NUL");

  // Through the job the run ends the program together with anything it
  // started, so nothing keeps the output pipe open afterwards.
  const UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) throw lastError("Cannot create a job object");

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.get();
  startup.hStdOutput = outputWrite.get();
  startup.hStdError = nul.get();
  std::wstring line = toUtf16(commandLine(exePath(), args));
  PROCESS_INFORMATION started{};
  // Started suspended so that its id is stored and it is in the job before it runs; anything it
  // starts joins the job too.
  if (!CreateProcessW(toUtf16(exePath()).c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                      toUtf16(workFolder.path()).c_str(), &startup, &started)) {
    throw lastError("Cannot start \"" + exePath() + "\"");
  }
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);
  processId_ = started.dwProcessId;
  if (!AssignProcessToJobObject(job.get(), process.get())) {
    const Exception error = lastError("Cannot put \"" + exePath() + "\" into a job object");
    TerminateProcess(process.get(), 1);
    throw error;
  }
  // The parent's write end must be closed, or the reader would never see the pipe end.
  outputWrite.reset();

  RunResult result;
  // The reader starts before the program resumes, so output is drained as it comes and a full pipe
  // cannot stall the program.
  std::thread reader(readAll, outputRead.get(), std::ref(result.output));
  bool ended = false;
  try {
    ResumeThread(thread.get());
    ended = watch(process.get(), started.dwProcessId, Clock::now() + limit, result.boxes);
  } catch (...) {
    // Ending the job closes every write end, so the join returns; a joinable std::thread destroyed
    // by the throw would call std::terminate.
    TerminateJobObject(job.get(), 1);
    reader.join();
    throw;
  }
  TerminateJobObject(job.get(), 1);
  reader.join();
  // Lets the termination take effect before the exit code is read; a program that ended by itself
  // keeps its own code.
  WaitForSingleObject(process.get(), 5000);
  GetExitCodeProcess(process.get(), &result.exitCode);

  // A timed-out run still returns its result after the failure is added.
  if (!ended) {
    std::ostringstream boxes;
    for (const BoxSeen& box : result.boxes) boxes << " " << box;
    ADD_FAILURE() << "\"" << exeName_ << "\" was still running after " << limit.count()
                  << " ms and was ended. Output so far: \"" << result.output << "\". Boxes so far:" << boxes.str();
  }
  return result;
}

}  // namespace testsupport
