#include <gtest/gtest.h>

#include "tollbrook/Startup.h"
#include "vetch/sys/win32/Registry.h"

namespace {

using vetch::sys::win32::rootKeyNames;
using vetch::sys::win32::rootKeys;

// The tool's entry runs startModules before its entry routine: after it,
// and not before, every registry root key is there.
TEST(Startup, StartModulesFillsTheRootKeyTable) {
  ASSERT_TRUE(rootKeys().empty());
  tollbrook::startModules();
  ASSERT_EQ(rootKeys().size(), rootKeyNames.size());
  for (std::size_t i = 0; i < rootKeyNames.size(); ++i) {
    EXPECT_EQ(rootKeys()[i]->toString(), rootKeyNames[i]);
    EXPECT_TRUE(rootKeys()[i]->systemKey()) << rootKeyNames[i];
  }
  EXPECT_EQ(rootKeys()[1]->handle(), HKEY_CURRENT_USER);
  EXPECT_TRUE(rootKeys()[1]->openSubKey("Software", false));
  tollbrook::stopModules();
}

}  // namespace
