// The module start-ups that every run of the tool performs before its entry
// routine, run here exactly as the process entry runs them.

#include <gtest/gtest.h>

#include "tollbrook/Startup.h"
#include "vetch/text/pcre/RegExp.h"

namespace {

using vetch::text::pcre::RegTemplate;
using vetch::text::pcre::RegTInst;

TEST(Startup, CompilesTheTemplateEscapes) {
  // This program runs nothing else first: before the start-ups no template
  // can be parsed.
  try {
    RegTemplate early("\\t");
    ADD_FAILURE() << "parsed before the start-ups";
  } catch (const vetch::text::pcre::RegException& e) {
    EXPECT_EQ(e.message(), "Template escapes are not initialised");
  }

  tollbrook::startModules();
  const RegTemplate parsed("a\\t\\x{263A}\\g<name>");
  EXPECT_EQ(parsed.instructions, (std::vector<RegTInst>{{RegTInst::kLiteral, "a", 0},
                                                        {RegTInst::kLiteral, "\t", 0},
                                                        {RegTInst::kLiteral, "\xE2\x98\xBA", 0},
                                                        {RegTInst::kGroupName, "name", 0}}));
  tollbrook::stopModules();
}

}  // namespace
