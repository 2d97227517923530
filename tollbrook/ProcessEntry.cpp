// Process start-up and shut-down: the module start-ups in dependency order,
// one run of the entry routine, the shut-downs in reverse order. An error
// that escapes any of them is printed and ends the process with status 1.

#include <exception>
#include <string>
#include <vector>

#include "platform/console/Console.h"
#include "tollbrook/Config.h"
#include "tollbrook/Tollbrook.h"
#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/com/Init.h"
#include "vetch/text/Unicode.h"

#include <shellapi.h>

namespace {

HLOCAL freeLocal(HLOCAL memory) { return LocalFree(memory); }

// The system's own splitting of the wide command line, element 0 the program.
std::vector<std::string> commandLineArguments() {
  int count = 0;
  const vetch::sys::win32::UniqueResource<wchar_t**, freeLocal> split(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::string> arguments;
  for (int i = 0; split && i < count; ++i) arguments.push_back(vetch::text::fromUtf16z(split.get()[i]));
  return arguments;
}

}  // namespace

int main() {
  try {
    const std::vector<std::string> arguments = commandLineArguments();
    vetch::sys::win32::com::startCom();
    tollbrook::setUpGlobals();
    const int status = tollbrook::main(arguments);
    tollbrook::tearDownGlobals();
    vetch::sys::win32::com::stopCom();
    return status;
  } catch (const std::exception& failure) {
    platform::console::writeLine(failure.what());
  } catch (...) {
    platform::console::writeLine("Unknown failure");
  }
  return 1;
}
