/*
 * Starts the test browser executable and follows it through named events and a record file in a
 * temporary folder. The constructor first waits for the platform's browser processes to be gone
 * and creates a ready and a stop event with names unique to this process. It then starts the
 * executable with the record path, both event names and the settings, and waits until it signals
 * ready or exits. records(), lines() and calls() each read the record file again. The destructor
 * expects the browser to end by itself with "end released" as its last line; otherwise it stops
 * the browser and fails the test.
 */
#include "tests/support/TestBrowser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "tests/support/CommandLine.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

#include <tlhelp32.h>

namespace testsupport {
namespace {

using vetch::core::Exception;
using vetch::sys::win32::UniqueHandle;
using vetch::text::toUtf16;

// The name of the mutex that PlatformBrowserLock holds, shared by every test program in the
// session.
constexpr wchar_t kExclusive[] = L"Local\\TollbrookTestBrowser";
// Long enough for a test browser left from a failed test to reach its lifetime.
constexpr auto kStartLimit = std::chrono::seconds(40);

Exception lastError(std::string_view what) {
  return Exception(std::string(what) + ": " + vetch::sys::win32::systemMessage(GetLastError()));
}

std::string uniqueName(std::string_view purpose) {
  // The process id keeps names apart between test programs and the counter within one program:
  // purpose "ready" in process 4242 with the counter at 0 gives a name ending ".ready.4242.1".
  static std::atomic<int> counter = 0;
  return "Local\\TollbrookTestBrowser." + std::string(purpose) + "." + std::to_string(GetCurrentProcessId()) + "." +
         std::to_string(++counter);
}

UniqueHandle namedEvent(const std::string& name) {
  // A manual-reset event that starts unset; once set, it stays set for every later wait.
  UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, toUtf16(name).c_str()));
  if (!event) throw lastError("Cannot create the event " + name);
  return event;
}

bool isLifeLine(const std::string& line) {
  // Lines with these prefixes report the browser's life rather than calls; rfind from position 0
  // tests only for a prefix.
  for (const char* prefix : {"ready", "made ", "gone ", "leak ", "end "}) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  // Each line goes on its own indented line, for failure messages.
  for (const std::string& line : lines) text += "\n  " + line;
  return text;
}

// Asks the test browser to end; one that does not even then would hold the
// browser's class for every later test, so it is ended by force.
void stop(HANDLE stopEvent, HANDLE process) {
  SetEvent(stopEvent);
  // After the stop event the browser gets ten seconds to exit before it is ended with exit code 1.
  if (WaitForSingleObject(process, 10000) == WAIT_TIMEOUT) TerminateProcess(process, 1);
}

}  // namespace

TestBrowser::TestBrowser(const std::vector<std::string>& settings) : folder_("browser-") {
  // This check comes first, so a leftover browser fails the test before any event or process is
  // made.
  if (!browserProcessesGone(std::chrono::seconds(10))) {
    throw Exception("The platform's browser is still running: it would answer in place of the test browser");
  }
  const std::string readyName = uniqueName("ready");
  const std::string stopName = uniqueName("stop");
  ready_ = namedEvent(readyName);
  stop_ = namedEvent(stopName);

  std::vector<std::string> arguments = {"record=" + folder_.path() + "record.txt", "ready=" + readyName,
                                        "stop=" + stopName};
  arguments.insert(arguments.end(), settings.begin(), settings.end());
  // Else it would write to the test's standard output, which ctest reads
  // until every writer has closed it: a browser left running would hold it.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The standard handles in startup are left null, so the child gets none.
  startup.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION started{};
  std::wstring line = toUtf16(commandLine(TEST_BROWSER_EXE, arguments));
  if (!CreateProcessW(toUtf16(TEST_BROWSER_EXE).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &started)) {
    throw lastError("Cannot start the test browser");
  }
  // Only the process handle is kept; the thread handle is closed at once because nothing waits on
  // it.
  process_.reset(started.hProcess);
  CloseHandle(started.hThread);

  const HANDLE waits[] = {ready_.get(), process_.get()};
  const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kStartLimit);
  // With FALSE the wait ends at the first signalled object: WAIT_OBJECT_0 is the ready event,
  // WAIT_OBJECT_0 + 1 a browser that exited first, and anything but ready counts as a failed
  // start.
  const DWORD which = WaitForMultipleObjects(2, waits, FALSE, static_cast<DWORD>(limit.count()));
  if (which != WAIT_OBJECT_0) {
    // The browser is stopped here because the destructor does not run for a constructor that
    // throws.
    stop(stop_.get(), process_.get());
    throw Exception("The test browser did not get ready:" + joined(lines()));
  }
}

TestBrowser::~TestBrowser() {
  // A browser that exited with "end released" as its last line needs nothing more.
  if (endsByItself()) return;
  stop(stop_.get(), process_.get());
  ADD_FAILURE() << "The test browser did not end by itself after the test, so a reference it handed out was not "
                   "released. It recorded:"
                << joined(lines());
}

std::vector<BrowserRecord> TestBrowser::records() const {
  const std::optional<std::string> content = folder_.readFile("record.txt");
  std::vector<BrowserRecord> records;
  // A missing record file reads as empty and gives no records.
  std::istringstream in(content.value_or(""));
  for (std::string line; std::getline(in, line);) {
    const std::size_t blank = line.find(' ');
    // Each line is "<number> <text>": "1523 ready" gives 1523 and "ready". A line with no blank
    // gets npos, and npos + 1 wraps to 0, so its text is the whole line; std::stoll throws when a
    // line does not start with a number.
    records.push_back({std::stoll(line.substr(0, blank)), line.substr(blank + 1)});
  }
  return records;
}

std::vector<std::string> TestBrowser::lines() const {
  std::vector<std::string> texts;
  for (const BrowserRecord& record : records()) texts.push_back(record.text);
  return texts;
}

std::vector<std::string> TestBrowser::calls() const {
  std::vector<std::string> texts;
  for (const std::string& line : lines()) {
    if (!isLifeLine(line)) texts.push_back(line);
  }
  return texts;
}

bool TestBrowser::endsByItself(std::chrono::milliseconds limit) const {
  // The record counts only once the process has exited within the limit, when nothing more can be
  // added to it.
  if (WaitForSingleObject(process_.get(), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return false;
  const std::vector<std::string> all = lines();
  return !all.empty() && all.back() == "end released";
}

double ticksToMs(std::int64_t ticks) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // Ticks are scaled by the performance counter's frequency: 20000 ticks at 10000000 per second
  // give 2 ms.
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void closeBrowserWindows() {
  EnumWindows(
      [](HWND window, LPARAM) -> BOOL {
        wchar_t name[32];
        // A longer class name is cut to the buffer and never matches; the message is posted, so
        // closing does not wait on the window.
        if (GetClassNameW(window, name, 32) > 0 && std::wstring_view(name) == L"IEFrame") {
          PostMessageW(window, WM_CLOSE, 0, 0);
        }
        // Returning TRUE keeps the enumeration going over every top-level window.
        return TRUE;
      },
      0);
}

bool browserProcessesGone(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // A snapshot does not change after it is taken, so each round takes a new one.
    const vetch::sys::win32::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) throw lastError("Cannot list the processes");
    bool running = false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
      // Executable names are compared without regard to case.
      running = running || _wcsicmp(entry.szExeFile, L"iexplore.exe") == 0;
    }
    if (!running) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// CreateMutexW opens the mutex when another process already made it; with FALSE nobody owns it on
// creation, so ownership comes only from the wait below.
PlatformBrowserLock::PlatformBrowserLock() : mutex_(CreateMutexW(nullptr, FALSE, kExclusive)) {
  if (!mutex_) throw lastError("Cannot open the browser class lock");
  // Only a timeout throws; a mutex abandoned by a process that ended while holding it still passes
  // ownership here.
  if (WaitForSingleObject(mutex_.get(), 40000) == WAIT_TIMEOUT) {
    throw Exception("A test browser still holds the browser class");
  }
}

// Mutex ownership belongs to a thread, so the release must run on the thread that constructed the
// lock.
PlatformBrowserLock::~PlatformBrowserLock() { ReleaseMutex(mutex_.get()); }

}  // namespace testsupport
