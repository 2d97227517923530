#pragma once
// A registry tree of a test's own below HKEY_CURRENT_USER (the build's Wine
// prefix), written with the raw registry API so that the code under test
// only ever reads what the test made.

#include <string>
#include <string_view>
#include <vector>

#include "vetch/sys/win32/Registry.h"

namespace registrytest {

/// UTF-16 data as the registry stores it; with a terminating NUL unless
/// told otherwise.
std::string utf16Bytes(std::wstring_view text, bool terminated = true);

/// Made empty on construction, removed with everything in it (keys that deny
/// reading and symbolic links included, the latter as links) on destruction. Names given to the helpers are
/// relative to the tree and may hold "\" to reach deeper.
class ScratchTree {
 public:
  ScratchTree();
  ~ScratchTree();
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;

  /// The tree's path below HKEY_CURRENT_USER.
  const std::string& path() const { return path_; }
  /// The full name of a key of the tree as RegistryKey names it; the
  /// tree's own name for an empty relative name.
  std::string fullName(std::string_view relative = {}) const;
  /// The tree itself, opened for reading and writing.
  HKEY handle() const { return root_.get(); }

  /// Creates a key and every missing key above it.
  void createKey(std::string_view relative) const;
  /// Creates the key when missing and sets the value to exactly these bytes.
  void setValue(std::string_view relative, std::string_view name, DWORD type, std::string_view bytes) const;
  /// Gives the key a security descriptor that denies everyone KEY_READ.
  void denyReading(std::string_view relative);
  /// Creates a symbolic link key that points to another key of the tree,
  /// which need not exist.
  void createLink(std::string_view relative, std::string_view target);
  /// A symbolic link counts as itself, whether its target is there or not.
  bool exists(std::string_view relative) const;

 private:
  vetch::sys::win32::KeyHandle create(std::string_view relative) const;

  std::string path_;
  vetch::sys::win32::KeyHandle root_;
  std::vector<std::string> denied_;
  std::vector<std::string> links_;
};

}  // namespace registrytest
