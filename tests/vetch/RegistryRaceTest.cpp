// Another program may change a key between the queries that one read makes.
// That window cannot be hit on demand from one thread, so a second thread
// keeps switching the key between states while reads run for a bounded
// time, and every result must be one that a single state, or the default,
// gives: a text pieced together from two states, or from beyond the data
// read, fails the test. How often the window was hit is printed.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/vetch/ScratchTree.h"
#include "vetch/sys/win32/Registry.h"
#include "vetch/text/Unicode.h"

namespace {

using namespace vetch::sys::win32;
using registrytest::ScratchTree;
using registrytest::utf16Bytes;

constexpr auto readTime = std::chrono::milliseconds(400);
constexpr auto giveUpTime = std::chrono::seconds(10);
constexpr int minimumRounds = 50;

// Runs change() over and over on its own thread until destroyed.
class Changer {
 public:
  explicit Changer(std::function<bool(int)> change)
      : thread_([this, change = std::move(change)](std::stop_token stop) {
          for (int round = 0; !stop.stop_requested(); ++round) {
            if (!change(round)) ++failures_;
            ++rounds_;
          }
        }) {}
  int rounds() const { return rounds_; }
  int failures() const { return failures_; }

 private:
  std::atomic<int> rounds_ = 0;
  std::atomic<int> failures_ = 0;
  std::jthread thread_;
};

// Calls read() for readTime, and on until both threads have done
// minimumRounds, but never longer than giveUpTime.
void readWhileChanging(const Changer& changer, const std::function<void()>& read) {
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0;; ++round) {
    const auto spent = std::chrono::steady_clock::now() - start;
    const bool enough = spent >= readTime && round >= minimumRounds && changer.rounds() >= minimumRounds;
    if (enough || spent >= giveUpTime) return;
    read();
  }
}

std::string printed(const std::map<std::string, int>& counts) {
  std::string text;
  for (const auto& [result, count] : counts) text += " [" + result.substr(0, 12) + "]x" + std::to_string(count);
  return text;
}

TEST(RegistryRace, ReadStringGivesOneStateOrTheDefault) {
  constexpr DWORD absent = ~DWORD{0};
  struct State {
    DWORD type;
    std::string data;
  };
  struct Case {
    std::string what;
    std::vector<State> states;
    std::set<std::string> valid;
  };
  const std::wstring longText(300, L'L');
  const std::wstring longUnterminated(200, L'x');
  const Case cases[] = {
      {"grows and shrinks",
       {{REG_SZ, utf16Bytes(L"s")}, {REG_SZ, utf16Bytes(longText)}},
       {"s", vetch::text::fromUtf16(longText), "default"}},
      {"unterminated, grows and shrinks",
       {{REG_SZ, utf16Bytes(L"abc", false)}, {REG_SZ, utf16Bytes(longUnterminated, false)}},
       {"abc", vetch::text::fromUtf16(longUnterminated), "default"}},
      {"vanishes", {{REG_SZ, utf16Bytes(L"here")}, {absent, ""}}, {"here", "default"}},
      // The same size, so that only the type tells the two apart.
      {"changes type", {{REG_SZ, utf16Bytes(L"a")}, {REG_DWORD, utf16Bytes(L"AB", false)}}, {"a", "default"}},
  };
  ScratchTree tree;
  const std::unique_ptr<RegistryKey> key = RegistryKey(HKEY_CURRENT_USER).openSubKey(tree.path(), false);
  ASSERT_TRUE(key);
  for (const Case& c : cases) {
    // A value of its own, so that no state of an earlier case is read.
    const std::wstring name = vetch::text::toUtf16(c.what);
    std::map<std::string, int> results;
    {
      const Changer changer([&](int round) {
        const State& state = c.states[round % c.states.size()];
        if (state.type == absent) return RegDeleteValueW(tree.handle(), name.c_str()) == ERROR_SUCCESS;
        return RegSetValueExW(tree.handle(), name.c_str(), 0, state.type,
                              reinterpret_cast<const BYTE*>(state.data.data()), state.data.size()) == ERROR_SUCCESS;
      });
      readWhileChanging(changer, [&] { ++results[key->readString(c.what, "default", false)]; });
      EXPECT_GE(changer.rounds(), minimumRounds) << c.what;
      EXPECT_EQ(changer.failures(), 0) << c.what;
    }
    for (const auto& [result, count] : results) {
      EXPECT_TRUE(c.valid.count(result)) << c.what << ": [" << result << "] read " << count << " times";
    }
    std::cout << "[ race ] " << c.what << ":" << printed(results) << "\n";
  }
}

TEST(RegistryRace, SubKeyNamesListsOnlyRealChildren) {
  ScratchTree tree;
  const std::vector<std::string> stable = {"a", "c", "e"};
  for (const std::string& name : stable) tree.createKey(name);
  const std::unique_ptr<RegistryKey> key = RegistryKey(HKEY_CURRENT_USER).openSubKey(tree.path(), false);
  ASSERT_TRUE(key);
  const std::set<std::string> valid = {"a", "b", "c", "d", "e"};
  std::map<std::string, int> torn;  // lists that no single state of the key gives
  int lists = 0;
  {
    const Changer changer([&](int round) {
      const wchar_t* name = round % 4 < 2 ? L"b" : L"d";
      if (round % 2 == 0) {
        HKEY made = nullptr;
        const LSTATUS status =
            RegCreateKeyExW(tree.handle(), name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr);
        if (status == ERROR_SUCCESS) RegCloseKey(made);
        return status == ERROR_SUCCESS;
      }
      return RegDeleteKeyW(tree.handle(), name) == ERROR_SUCCESS;
    });
    readWhileChanging(changer, [&] {
      const std::vector<std::string> names = key->subKeyNames();
      ++lists;
      std::string joined;
      for (const std::string& name : names) {
        EXPECT_TRUE(valid.count(name)) << "[" << name << "] listed";
        joined += name + " ";
      }
      const bool whole = std::is_sorted(names.begin(), names.end()) &&
                         std::adjacent_find(names.begin(), names.end()) == names.end() &&
                         std::includes(names.begin(), names.end(), stable.begin(), stable.end());
      if (!whole) ++torn[joined];
    });
    EXPECT_GE(changer.rounds(), minimumRounds);
    EXPECT_EQ(changer.failures(), 0);
  }
  std::cout << "[ race ] " << lists << " lists, torn ones:" << printed(torn) << "\n";
}

}  // namespace
