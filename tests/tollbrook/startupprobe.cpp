// Stands in for the tool's entry routine, linked with the tool's real process
// entry: it prints what the module start-ups have left behind by the time the
// entry routine runs, so a test can see that the process entry ran them first.

#include <string>
#include <vector>

#include "platform/console/Console.h"
#include "tollbrook/Tollbrook.h"
#include "vetch/sys/win32/Registry.h"
#include "vetch/text/pcre/RegExp.h"

namespace {

std::string templateEscapesState() {
  try {
    using vetch::text::pcre::RegTInst;
    const vetch::text::pcre::RegTemplate tab("\\t");
    return tab.instructions == std::vector<RegTInst>{{RegTInst::kLiteral, "\t", 0}} ? "ready" : "misread";
  } catch (const vetch::text::pcre::RegException& failure) {
    return failure.message();
  }
}

}  // namespace

namespace tollbrook {

int main(const std::vector<std::string>& arguments) {
  platform::console::printLine("arguments {}", arguments.size());
  platform::console::printLine("root keys {}", vetch::sys::win32::rootKeys().size());
  platform::console::printLine("template escapes {}", templateEscapesState());
  return 7;
}

}  // namespace tollbrook
