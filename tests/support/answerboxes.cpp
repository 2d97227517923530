// answerboxes PROGRAM [ARGUMENT...]: runs the program with this console and
// answers its message boxes with OK, printing each one, so that a program
// that reports errors in modal boxes can be shown without a display.
// Ends with the program's exit status.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/CommandLine.h"
#include "tests/support/MessageBoxes.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

int main() {
  const std::vector<std::string> arguments = vetch::sys::win32::commandLineArguments();
  if (arguments.size() < 2) {
    std::fputs("usage: answerboxes PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  std::string line;
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (i > 1) line += ' ';
    line += testsupport::quoteArgument(arguments[i]);
  }
  const std::wstring program = vetch::text::toUtf16(arguments[1]);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  std::wstring commandLine = vetch::text::toUtf16(line);
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &started)) {
    std::fprintf(stderr, "answerboxes: cannot start the program (error %lu)\n", GetLastError());
    return 2;
  }
  CloseHandle(started.hThread);
  while (WaitForSingleObject(started.hProcess, 20) == WAIT_TIMEOUT) {
    testsupport::answerBoxes(started.dwProcessId, std::chrono::steady_clock::now() + std::chrono::seconds(5),
                             [](const testsupport::BoxSeen& box) {
                               const std::string shown = "[message box \"" + box.caption + "\"] " + box.text + "\r\n";
                               DWORD written = 0;
                               WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), shown.data(), DWORD(shown.size()), &written,
                                         nullptr);
                             });
  }
  DWORD status = 0;
  GetExitCodeProcess(started.hProcess, &status);
  CloseHandle(started.hProcess);
  return static_cast<int>(status);
}
