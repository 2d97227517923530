// Process start-up and shut-down: the module start-ups in dependency order,
// one run of the entry routine, the shut-downs in reverse order. An error
// that escapes any of them is printed and ends the process with status 1.

#include <exception>
#include <string>
#include <vector>

#include "platform/console/Console.h"
#include "tollbrook/Startup.h"
#include "tollbrook/Text.h"
#include "tollbrook/Tollbrook.h"
#include "vetch/sys/win32/Wrapper.h"

int main() {
  try {
    const std::vector<std::string> arguments = vetch::sys::win32::commandLineArguments();
    tollbrook::startModules();
    const int status = tollbrook::main(arguments);
    tollbrook::stopModules();
    return status;
  } catch (const std::exception& failure) {
    platform::console::printLine("{}", tollbrook::failureText(failure));
  } catch (...) {
    platform::console::writeLine("Unknown failure");
  }
  return 1;
}
