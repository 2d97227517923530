// The module start-ups that every run of the tool performs before its entry
// routine: run here as the process entry runs them, and seen from inside the
// entry routine of a real process.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/ToolRun.h"
#include "tollbrook/Startup.h"
#include "vetch/sys/win32/Registry.h"
#include "vetch/text/pcre/RegExp.h"

namespace {

using vetch::sys::win32::rootKeyNames;
using vetch::sys::win32::rootKeys;
using vetch::text::pcre::RegTemplate;
using vetch::text::pcre::RegTInst;

// This program runs nothing else first, so it sees the library both before
// and after the start-ups.
TEST(Startup, StartModulesPreparesTheRootKeysAndTheTemplateEscapes) {
  ASSERT_TRUE(rootKeys().empty());
  try {
    RegTemplate early("\\t");
    ADD_FAILURE() << "parsed before the start-ups";
  } catch (const vetch::text::pcre::RegException& e) {
    EXPECT_EQ(e.message(), "Template escapes are not initialised");
  }

  tollbrook::startModules();

  ASSERT_EQ(rootKeys().size(), rootKeyNames.size());
  for (std::size_t i = 0; i < rootKeyNames.size(); ++i) {
    EXPECT_EQ(rootKeys()[i]->toString(), rootKeyNames[i]);
    EXPECT_TRUE(rootKeys()[i]->systemKey()) << rootKeyNames[i];
  }
  EXPECT_EQ(rootKeys()[1]->handle(), HKEY_CURRENT_USER);
  EXPECT_TRUE(rootKeys()[1]->openSubKey("Software", false));

  const RegTemplate parsed("a\\t\\x{263A}\\g<name>");
  EXPECT_EQ(parsed.instructions, (std::vector<RegTInst>{{RegTInst::kLiteral, "a", 0},
                                                        {RegTInst::kLiteral, "\t", 0},
                                                        {RegTInst::kLiteral, "\xE2\x98\xBA", 0},
                                                        {RegTInst::kGroupName, "name", 0}}));
  tollbrook::stopModules();
}

// The probe is the tool's own process entry with an entry routine that
// reports what the start-ups have prepared and answers 7.
TEST(Startup, TheProcessEntryRunsTheStartUpsBeforeTheEntryRoutine) {
  const testsupport::ToolFolder probe(STARTUP_PROBE_EXE);
  const testsupport::RunResult run = probe.run({"one", "two"});
  EXPECT_EQ(run.output, "arguments 3\r\nroot keys " + std::to_string(rootKeyNames.size()) +
                            "\r\ntemplate escapes ready\r\n");
  EXPECT_EQ(run.exitCode, 7u);
  EXPECT_TRUE(run.boxes.empty());
}

}  // namespace
