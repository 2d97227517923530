/*
 * Tests the registry key wrapper against the live registry: root key objects for the predefined
 * handles, the closing rules, the error texts, and, inside a fresh scratch tree for each test,
 * opening subkeys, listing children, reading strings and deleting whole subtrees. The Registry
 * fixture owns a ScratchTree and its own HKEY_CURRENT_USER key object. Tests build keys and values
 * with the tree's raw helpers, act through RegistryKey, then check the outcome through the tree
 * again (exists, rawValue), so the wrapper is not judged by itself. Root key tests call
 * initRootKeys before reading rootKeys(), and they index that table in the order of their case
 * list.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/vetch/ScratchTree.h"
#include "vetch/sys/win32/Registry.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace {

using namespace vetch::sys::win32;
using registrytest::ScratchTree;
using registrytest::utf16Bytes;

// "Grüße" in UTF-8 and in UTF-16.
const std::string greetings =
    "Gr\xC3\xBC\xC3\x9F"
    "e";
const std::wstring greetings16 = L"Gr\u00FC\u00DFe";

// Whether a raw handle still refers to an open key.
bool isOpen(HKEY handle) {
  // With every out pointer null nothing is asked for, but the call still fails on a closed handle,
  // so the status alone tells whether the handle is live.
  return RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr) == ERROR_SUCCESS;
}

// A predefined handle is a sign-extended 32-bit value.
HKEY handleValue(std::uint32_t value) {
  // Going through int32_t before intptr_t sign-extends on 64-bit builds: 0x80000007 becomes
  // 0xFFFFFFFF80000007, the form the predefined handles take, while a plain zero-extension would
  // give a value no predefined handle could have.
  return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<std::int32_t>(value)));
}

// Each case is checked on a freshly built key and on the table entry at the same index, so the
// table's order must match this list; only the performance data key sets perfData.
TEST(RegistryRootKeys, NamesAndFlags) {
  struct Case {
    HKEY handle;
    std::string name;
    bool perfData;
  };
  const Case cases[] = {
      {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", false},
      {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", false},
      {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", false},
      {HKEY_USERS, "HKEY_USERS", false},
      {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA", true},
      {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", false},
      {HKEY_DYN_DATA, "HKEY_DYN_DATA", false},
  };
  initRootKeys();
  // One table entry for each of the seven predefined handles listed.
  ASSERT_EQ(rootKeys().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const RegistryKey made(c.handle);
    for (const RegistryKey* key : std::initializer_list<const RegistryKey*>{&made, rootKeys()[i].get()}) {
      EXPECT_EQ(key->handle(), c.handle) << c.name;
      EXPECT_EQ(key->toString(), c.name);
      EXPECT_TRUE(key->systemKey()) << c.name;
      EXPECT_TRUE(key->writable()) << c.name;
      EXPECT_EQ(key->perfData(), c.perfData) << c.name;
    }
  }
}

// Pointers are compared, so a second call that rebuilt the table would fail even if every entry
// matched the first.
TEST(RegistryRootKeys, TableIsFilledOnce) {
  initRootKeys();
  std::vector<const RegistryKey*> first;
  for (const auto& key : rootKeys()) first.push_back(key.get());
  initRootKeys();
  ASSERT_EQ(rootKeys().size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(rootKeys()[i].get(), first[i]) << i;
}

TEST(RegistryRootKeys, OnlyPredefinedHandlesMakeRootKeys) {
  // None of these values is among the predefined handles of NamesAndFlags, so the constructor must
  // throw invalid_argument for each, zero included.
  for (const std::uint32_t value : {0x80000007u, 0x8000000Fu, 0x90000001u, 0x00000001u, 0u}) {
    EXPECT_THROW(RegistryKey{handleValue(value)}, std::invalid_argument) << std::hex << value;
  }
}

// Closing twice must leave the predefined handle in place, and a subkey opened afterwards is still
// named from the root key's name.
TEST(RegistryRootKeys, ClosingARootKeyLeavesItUsable) {
  initRootKeys();
  RegistryKey made(HKEY_CURRENT_USER);
  for (RegistryKey* key : {&made, rootKeys()[1].get()}) {
    key->close();
    key->close();
    EXPECT_EQ(key->handle(), HKEY_CURRENT_USER);
    const std::unique_ptr<RegistryKey> software = key->openSubKey("Software", false);
    ASSERT_TRUE(software);
    EXPECT_EQ(software->toString(), "HKEY_CURRENT_USER\\Software");
  }
}

// Predefined handles are never really closed by Wine, so a real key handle
// marked as a system key stands in for them.
TEST(RegistryKeyClose, OnlyKeysThatAreNotSystemKeysCloseTheirHandle) {
  struct Case {
    bool systemKey;
    bool closeBeforeDestruction;
  };
  // All four combinations of a system key and an early close.
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(testing::Message() << "system key " << c.systemKey << ", closed first " << c.closeBeforeDestruction);
    HKEY raw = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &raw), ERROR_SUCCESS);
    {
      // No name is given, so toString is empty.
      RegistryKey key(raw, false, c.systemKey, false);
      EXPECT_TRUE(key.toString().empty());
      if (c.closeBeforeDestruction) {
        key.close();
        key.close();
        // A key that is not a system key drops its handle to null on close; a system key keeps it
        // and leaves the raw handle open.
        EXPECT_EQ(key.handle(), c.systemKey ? raw : nullptr);
        EXPECT_EQ(isOpen(raw), c.systemKey);
      }
    }
    // After destruction the raw handle is open only for the system key, and the test closes that
    // one itself.
    EXPECT_EQ(isOpen(raw), c.systemKey);
    if (c.systemKey) RegCloseKey(raw);
  }
}

TEST(RegistryErrors, ThrowRegistryErrorGivesTheFixedTexts) {
  const std::string key = "HKEY_CURRENT_USER\\Software\\" + greetings;
  const std::optional<std::string> pathNotFound = findSystemMessage(ERROR_PATH_NOT_FOUND);
  ASSERT_TRUE(pathNotFound && !pathNotFound->empty());
  // A code with no system text shows that the message then begins with just CRLF before the key
  // name.
  ASSERT_FALSE(findSystemMessage(0x12345)) << "a code without a system text is needed";
  struct Case {
    std::uint32_t code;
    bool win32;
    std::string message;
  };
  // The first two codes give a RegistryException with a fixed text, only the access text quoting
  // the key; the others give a Win32Exception of system text, CRLF and the key name.
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, false, "The specified registry key does not exist."},
      {ERROR_ACCESS_DENIED, false, "Access to the registry key '" + key + "' is denied."},
      {ERROR_PATH_NOT_FOUND, true, *pathNotFound + "\r\n" + key},
      {0x12345, true, "\r\n" + key},
  };
  for (const Case& c : cases) {
    try {
      RegistryKey::throwRegistryError(c.code, key);
    } catch (const RegistryException& failure) {
      EXPECT_FALSE(c.win32) << c.code;
      EXPECT_EQ(failure.message(), c.message);
    } catch (const vetch::core::Win32Exception& failure) {
      EXPECT_TRUE(c.win32) << c.code;
      EXPECT_EQ(failure.message(), c.message);
    }
  }
}

// Each test gets a tree of its own and reaches it from its own
// HKEY_CURRENT_USER key object.
class Registry : public testing::Test {
 protected:
  // The tree, or a key in it.
  std::unique_ptr<RegistryKey> open(std::string_view relative = {}, bool writable = false) const {
    // An empty relative path opens the tree itself; anything else is joined to the tree's path
    // with one backslash.
    return currentUser.openSubKey(relative.empty() ? tree.path() : tree.path() + "\\" + std::string(relative),
                                  writable);
  }

  std::string deniedText(std::string_view relative) const {
    return "Access to the registry key '" + tree.fullName(relative) + "' is denied.";
  }

  ScratchTree tree;
  // A key object of its own, so that nothing a test does to it reaches the shared rootKeys()
  // entry.
  const RegistryKey currentUser{HKEY_CURRENT_USER};
};

// A key's name is its parent's name plus the path exactly as given, so opening "" yields a
// trailing backslash; the marker value shows which key was really opened, and Software has none,
// so it reads "none".
TEST_F(Registry, OpenedKeysAreNamedAfterThePathTheCallerGave) {
  const std::string marker = "marker";
  tree.setValue("", marker, REG_SZ, utf16Bytes(L"tree"));
  tree.setValue("a", marker, REG_SZ, utf16Bytes(L"a"));
  tree.setValue("a\\b", marker, REG_SZ, utf16Bytes(L"a\\b"));
  tree.setValue(greetings, marker, REG_SZ, utf16Bytes(greetings16));
  const std::unique_ptr<RegistryKey> software = currentUser.openSubKey("Software", false);
  const std::unique_ptr<RegistryKey> top = open();
  ASSERT_TRUE(software && top);
  struct Case {
    const RegistryKey* parent;
    std::string subKey;
    std::string name;
    std::string marker;
  };
  // The tree's path with "Software\\" cut off, so opening it from the Software key reaches the
  // tree.
  const std::string treeLeaf = tree.path().substr(std::string("Software\\").size());
  const Case cases[] = {
      {&currentUser, "Software", "HKEY_CURRENT_USER\\Software", "none"},
      {software.get(), treeLeaf, tree.fullName(), "tree"},
      {top.get(), "a", tree.fullName("a"), "a"},
      {top.get(), "a\\b", tree.fullName("a\\b"), "a\\b"},
      {software.get(), treeLeaf + "\\a\\b", tree.fullName("a\\b"), "a\\b"},
      {top.get(), greetings, tree.fullName(greetings), greetings},
      {top.get(), "", tree.fullName() + "\\", "tree"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<RegistryKey> key = c.parent->openSubKey(c.subKey, false);
    ASSERT_TRUE(key) << c.subKey;
    EXPECT_EQ(key->toString(), c.name);
    EXPECT_EQ(key->readString(marker, "none", false), c.marker) << c.subKey;
    // Every opened key gets a handle of its own, even for an empty subkey name.
    EXPECT_NE(key->handle(), c.parent->handle()) << c.subKey;
    EXPECT_FALSE(key->systemKey() || key->perfData()) << c.subKey;
  }
}

// Dropping the second handle closes only that handle; the first one still reads its value.
TEST_F(Registry, EmptySubKeyNameOpensASecondHandleThatClosesAlone) {
  tree.setValue("", "v", REG_SZ, utf16Bytes(L"here"));
  const std::unique_ptr<RegistryKey> top = open();
  std::unique_ptr<RegistryKey> again = top->openSubKey("", false);
  ASSERT_TRUE(again);
  const HKEY raw = again->handle();
  again.reset();
  EXPECT_FALSE(isOpen(raw));
  EXPECT_EQ(top->readString("v", "gone", false), "here");
}

// A missing key gives null rather than an exception, for both access modes and at any depth.
TEST_F(Registry, MissingKeysOpenAsNull) {
  tree.createKey("a");
  const std::unique_ptr<RegistryKey> top = open();
  for (const std::string subKey : {"missing", "missing\\deeper", "a\\missing"}) {
    for (const bool writable : {false, true}) {
      EXPECT_FALSE(top->openSubKey(subKey, writable)) << subKey << ", writable " << writable;
    }
  }
}

// The parent is opened read-only, yet a writable child still gets write access; setting a value
// through the raw handle shows the access actually granted.
TEST_F(Registry, WritableFlagAloneDecidesTheAccess) {
  tree.createKey("a");
  const std::unique_ptr<RegistryKey> readOnlyParent = open();
  const std::string data = utf16Bytes(L"x");
  for (const bool writable : {false, true}) {
    const std::unique_ptr<RegistryKey> key = readOnlyParent->openSubKey("a", writable);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->writable(), writable);
    EXPECT_EQ(RegSetValueExW(key->handle(), L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()), data.size()),
              writable ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
  }
}

// Only direct children count: grandchild is listed under "three\\alpha", not under "three".
TEST_F(Registry, ChildCountAndNames) {
  tree.createKey("empty");
  tree.createKey("three\\alpha\\grandchild");
  tree.createKey("three\\beta");
  tree.createKey("three\\" + greetings);
  struct Case {
    std::string key;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"empty", {}},
      {"three", {"alpha", "beta", greetings}},
      {"three\\alpha", {"grandchild"}},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<RegistryKey> key = open(c.key);
    ASSERT_TRUE(key) << c.key;
    EXPECT_EQ(key->subKeyCount(), static_cast<std::int32_t>(c.names.size())) << c.key;
    EXPECT_EQ(key->subKeyNames(), c.names) << c.key;
  }
}

// After close the handle is null but the name is kept, counting gives zero and reading falls back
// to the default instead of throwing.
TEST_F(Registry, ClosedKeyCountsNothingAndReadsTheDefault) {
  tree.setValue("a\\child", "v", REG_SZ, utf16Bytes(L"x"));
  const std::unique_ptr<RegistryKey> key = open("a");
  key->close();
  key->close();
  EXPECT_EQ(key->handle(), nullptr);
  EXPECT_EQ(key->toString(), tree.fullName("a"));
  EXPECT_EQ(key->subKeyCount(), 0);
  EXPECT_TRUE(key->subKeyNames().empty());
  EXPECT_EQ(key->readString("v", "default", false), "default");
}

// Wine takes key names of 256 units, one more than the name buffer holds
// with its terminator: such a child cannot be listed and is left out.
TEST_F(Registry, NamesLongerThanTheBufferAreLeftOut) {
  // The 255-unit name is listed, while the 256-unit one is counted by subKeyCount (4) but missing
  // from the names.
  const std::string longest(255, 'm');
  const std::string tooLong(256, 'n');
  for (const std::string& name : {std::string("a"), longest, tooLong, std::string("z")}) tree.createKey(name);
  const std::unique_ptr<RegistryKey> top = open();
  EXPECT_EQ(top->subKeyCount(), 4);
  EXPECT_EQ(top->subKeyNames(), (std::vector<std::string>{"a", longest, "z"}));
}

TEST_F(Registry, ReadString) {
  wchar_t systemRoot[MAX_PATH];
  // On success the count excludes the terminator; 0 means the variable is missing, and MAX_PATH or
  // more means the buffer was too small.
  const DWORD rootUnits = GetEnvironmentVariableW(L"SystemRoot", systemRoot, MAX_PATH);
  ASSERT_TRUE(rootUnits > 0 && rootUnits < MAX_PATH);
  const std::string expandedRoot = vetch::text::fromUtf16(std::wstring_view(systemRoot, rootUnits));
  // Marks the one case for which no value is written.
  constexpr DWORD notWritten = ~DWORD{0};
  struct Case {
    std::string name;
    DWORD type;
    std::string data;
    bool keepUnexpanded;
    std::string expected;
  };
  // Only REG_SZ and REG_EXPAND_SZ are read, other types give the default; a trailing odd byte is
  // dropped ("ab" plus "c" reads "ab"); text stops at the first NUL; no data, or a single byte,
  // gives "" and not the default.
  const Case cases[] = {
      {"plain", REG_SZ, utf16Bytes(L"plain text"), false, "plain text"},
      {"non-ASCII", REG_SZ, utf16Bytes(greetings16), false, greetings},
      {"", REG_SZ, utf16Bytes(L"unnamed"), false, "unnamed"},
      {"sz never expands", REG_SZ, utf16Bytes(L"%SystemRoot%\\x"), false, "%SystemRoot%\\x"},
      {"expands", REG_EXPAND_SZ, utf16Bytes(L"%SystemRoot%\\x"), false, expandedRoot + "\\x"},
      {"kept unexpanded", REG_EXPAND_SZ, utf16Bytes(L"%SystemRoot%\\x"), true, "%SystemRoot%\\x"},
      {"dword", REG_DWORD, utf16Bytes(L"AB", false), false, "default"},
      {"binary", REG_BINARY, utf16Bytes(L"bin"), false, "default"},
      {"multi", REG_MULTI_SZ, utf16Bytes(std::wstring_view(L"one\0two\0", 8)), false, "default"},
      {"missing", notWritten, "", false, "default"},
      {"odd size", REG_SZ, utf16Bytes(L"ab", false) + "c", false, "ab"},
      {"odd size expands", REG_EXPAND_SZ, utf16Bytes(L"%SystemRoot%", false) + "c", false, expandedRoot},
      {"unterminated", REG_SZ, utf16Bytes(L"abc", false), false, "abc"},
      {"inner NUL", REG_SZ, utf16Bytes(std::wstring_view(L"ab\0cd", 5)), false, "ab"},
      {"no data", REG_SZ, "", false, ""},
      {"one byte", REG_SZ, "a", false, ""},
  };
  for (const Case& c : cases) {
    // Every value is written into the tree's root before any read.
    if (c.type != notWritten) tree.setValue("", c.name, c.type, c.data);
  }
  const std::unique_ptr<RegistryKey> top = open();
  for (const Case& c : cases) {
    EXPECT_EQ(top->readString(c.name, "default", c.keepUnexpanded), c.expected) << "value [" << c.name << "]";
  }
}

// Deleting "t" must remove its children and values at every depth; deleting "keep\\child" then
// removes its grandchild but leaves "keep" in place.
TEST_F(Registry, DeleteSubKeyTreeRemovesEveryLevel) {
  struct Case {
    std::string subKey;
    std::vector<std::string> gone;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"t", {"t", "t\\a", "t\\b"}, {"keep\\child", "keep"}},
      {"keep\\child", {"keep\\child"}, {"keep"}},
  };
  tree.setValue("t\\a\\x\\deepest", "v", REG_SZ, utf16Bytes(L"deep"));
  tree.createKey("t\\a\\y");
  tree.setValue("t", "v", REG_SZ, utf16Bytes(L"top"));
  tree.createKey("t\\b");
  tree.createKey("keep\\child\\grandchild");
  // The parent's own access plays no part.
  const std::unique_ptr<RegistryKey> top = open();
  for (const Case& c : cases) {
    top->deleteSubKeyTree(c.subKey);
    for (const std::string& key : c.gone) EXPECT_FALSE(tree.exists(key)) << key;
    for (const std::string& key : c.kept) EXPECT_TRUE(tree.exists(key)) << key;
  }
}

// After every failed call, t\\child and u must both remain, so "missing\\t" cannot reach t and ""
// cannot reach the tree.
TEST_F(Registry, DeleteSubKeyTreeOfAMissingKeyThrows) {
  tree.createKey("t\\child");
  tree.createKey("u");
  const std::unique_ptr<RegistryKey> top = open();
  // An empty name names no subkey; it must not reach the key itself.
  for (const std::string subKey : {"missing", "t\\missing", "missing\\t", ""}) {
    try {
      top->deleteSubKeyTree(subKey);
      ADD_FAILURE() << subKey << " was deleted";
    } catch (const RegistryException& failure) {
      EXPECT_EQ(failure.message(), "Cannot delete a subkey tree because the subkey does not exist.") << subKey;
    }
  }
  EXPECT_TRUE(tree.exists("t\\child"));
  EXPECT_TRUE(tree.exists("u"));
}

// Reads the value "v" with the raw API; nothing when the key or the value is
// missing.
std::optional<std::wstring> rawValue(const ScratchTree& tree, std::string_view relative) {
  // Sixty-four units hold every target name used here; RRF_RT_REG_SZ makes a value of any other
  // type fail like a missing one.
  wchar_t data[64];
  DWORD bytes = sizeof data;
  if (RegGetValueW(tree.handle(), vetch::text::toUtf16(relative).c_str(), L"v", RRF_RT_REG_SZ, nullptr, data,
                   &bytes) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The string is taken up to its first NUL.
  return std::wstring(data);
}

// A link is deleted as a link wherever it stands in the tree, and what it
// points to stays whole: a sibling tree with children and values, a key
// without children (which a delete that follows the link removes at once),
// the tree itself (a loop), or nothing at all.
TEST_F(Registry, DeleteSubKeyTreeDeletesSymbolicLinksAsLinks) {
  struct Case {
    std::string link;
    std::string target;
    std::string subKey;
    std::vector<std::string> gone;
    std::vector<std::string> kept;
  };
  // A link is placed at different depths and deleted together with t; in the last case only the
  // link is deleted, and its sibling keep must survive.
  const Case cases[] = {
      {"t\\link", "sibling", "t", {"t"}, {}},
      {"t\\a\\link", "sibling", "t", {"t"}, {}},
      {"t\\a\\link", "leaf", "t", {"t"}, {}},
      {"t\\a\\loop", "t", "t", {"t"}, {}},
      {"t\\link", "nowhere", "t", {"t"}, {}},
      {"t\\a\\link", "sibling", "t\\a\\link", {"t\\a\\link"}, {"t\\a\\keep"}},
  };
  // Every key of the targets, each holding a value "v" named after it.
  const std::vector<std::string> targets = {"sibling", "sibling\\x", "sibling\\x\\y", "sibling\\z", "leaf"};
  for (const std::string& key : targets) tree.setValue(key, "v", REG_SZ, utf16Bytes(vetch::text::toUtf16(key)));
  const std::unique_ptr<RegistryKey> top = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link + " -> " + c.target + ", deleting " + c.subKey);
    // Written again on every round, because an earlier case deleted t.
    tree.setValue("t\\a\\keep", "v", REG_SZ, utf16Bytes(L"keep"));
    tree.createLink(c.link, c.target);
    // Checks the setup: a link to "nowhere" must not open, every other link must.
    ASSERT_EQ(top->openSubKey(c.link, false) != nullptr, c.target != "nowhere") << "the link does not lead anywhere";
    top->deleteSubKeyTree(c.subKey);
    for (const std::string& key : c.gone) EXPECT_FALSE(tree.exists(key)) << key;
    for (const std::string& key : c.kept) EXPECT_TRUE(tree.exists(key)) << key;
    // Every key of the targets still holds its own value, so nothing was deleted through a link.
    for (const std::string& key : targets) EXPECT_EQ(rawValue(tree, key), vetch::text::toUtf16(key)) << key;
    EXPECT_EQ(open("sibling")->subKeyNames(), (std::vector<std::string>{"x", "z"}));
    EXPECT_EQ(open("leaf")->subKeyCount(), 0);
    // The last case leaves t behind; it is removed so the next round starts without it.
    if (tree.exists("t")) top->deleteSubKeyTree("t");
  }
}

// Wine takes trees of any depth, but the recursion goes no deeper than
// Windows' registry nests.
TEST_F(Registry, DeleteSubKeyTreeStopsAtTheNestingLimit) {
  struct Case {
    std::string subKey;
    int depth;
    bool deleted;
  };
  // Depth counts subKey itself as level 1, and each added "\\d" adds one level, so bottom lies
  // exactly depth levels down.
  const Case cases[] = {{"deepest allowed", maxRegistryNesting, true}, {"too deep", maxRegistryNesting + 1, false}};
  const std::unique_ptr<RegistryKey> top = open();
  for (const Case& c : cases) {
    std::string bottom = c.subKey;
    for (int level = 1; level < c.depth; ++level) bottom += "\\d";
    tree.createKey(bottom);
    try {
      top->deleteSubKeyTree(c.subKey);
      EXPECT_TRUE(c.deleted) << c.subKey;
    } catch (const RegistryException& failure) {
      EXPECT_FALSE(c.deleted) << c.subKey;
      EXPECT_EQ(failure.message(), "Cannot delete a subkey tree nested deeper than 512 levels.");
    }
    // The case that is too deep must delete nothing at all: neither its top nor its bottom level.
    EXPECT_EQ(tree.exists(c.subKey), !c.deleted) << c.subKey;
    EXPECT_EQ(tree.exists(bottom), !c.deleted) << c.subKey;
  }
}

TEST_F(Registry, AccessDeniedOnOpenNamesTheFullKey) {
  tree.createKey("t\\locked\\child");
  tree.denyReading("t\\locked");
  HKEY raw = nullptr;
  // Checks the precondition that the denial is enforced; without it the test would prove nothing.
  ASSERT_EQ(RegOpenKeyExW(tree.handle(), L"t\\locked", 0, KEY_READ, &raw), ERROR_ACCESS_DENIED)
      << "Wine no longer enforces the key's security descriptor";
  const std::unique_ptr<RegistryKey> top = open();
  const std::unique_ptr<RegistryKey> t = open("t");
  struct Case {
    const RegistryKey* parent;
    std::string subKey;
    std::string deniedKey;
  };
  // The text names t\\locked in full, whichever parent it was opened from.
  const Case cases[] = {
      {t.get(), "locked", "t\\locked"},
      {top.get(), "t\\locked", "t\\locked"},
  };
  for (const Case& c : cases) {
    for (const bool writable : {false, true}) {
      try {
        c.parent->openSubKey(c.subKey, writable);
        ADD_FAILURE() << c.subKey << " was opened";
      } catch (const RegistryException& failure) {
        EXPECT_EQ(failure.message(), deniedText(c.deniedKey)) << c.subKey << ", writable " << writable;
      }
    }
  }
}

// Deletion goes child by child: a is removed, then b's denial stops everything, so c and t remain;
// the first check fixes the order a, b, c on which this relies.
TEST_F(Registry, DeleteSubKeyTreeStopsAtADeniedChildAndKeepsWhatItDeleted) {
  tree.createKey("t\\a\\x");
  tree.createKey("t\\b\\y");
  tree.createKey("t\\c");
  tree.denyReading("t\\b");
  const std::unique_ptr<RegistryKey> top = open();
  ASSERT_EQ(open("t")->subKeyNames(), (std::vector<std::string>{"a", "b", "c"}));
  try {
    top->deleteSubKeyTree("t");
    ADD_FAILURE() << "the tree was deleted";
  } catch (const RegistryException& failure) {
    EXPECT_EQ(failure.message(), deniedText("t\\b"));
  }
  EXPECT_FALSE(tree.exists("t\\a"));
  for (const std::string key : {"t", "t\\b", "t\\b\\y", "t\\c"}) EXPECT_TRUE(tree.exists(key)) << key;
}

}  // namespace
