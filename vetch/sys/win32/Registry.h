#pragma once
// Registry keys as objects that own their handle and know their full name,
// with the seven predefined root keys made once at start-up.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"

namespace vetch::sys::win32 {

/// A registry failure with a fixed text (missing key, access denied).
class RegistryException : public core::Exception {
 public:
  using Exception::Exception;
};

/// An open registry key handle; empty is null.
using KeyHandle = UniqueResource<HKEY, RegCloseKey>;

/// Names of the predefined root keys, indexed by the handle value with its
/// top four bits cleared.
inline constexpr std::array<std::string_view, 7> rootKeyNames = {
    "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};

/// Deepest tree that deleteSubKeyTree walks, counting the key it deletes:
/// the nesting limit of the Windows registry.
inline constexpr int maxRegistryNesting = 512;

/// An open registry key and its full name. Neither copied nor moved, so that
/// the handle has one owner; a system key's handle is never closed.
class RegistryKey {
 public:
  /// Takes the handle; the name starts empty.
  RegistryKey(HKEY handle, bool writable, bool systemKey, bool perfData);
  /// The root key of one of the seven predefined handles; any other value
  /// raises std::invalid_argument.
  explicit RegistryKey(HKEY predefined);
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;
  ~RegistryKey();

  /// Null once the key is closed.
  HKEY handle() const noexcept { return handle_.get(); }
  bool writable() const noexcept { return writable_; }
  bool systemKey() const noexcept { return systemKey_; }
  bool perfData() const noexcept { return perfData_; }
  /// The full name: root key name and sub-key names joined by backslashes.
  const std::string& toString() const noexcept { return name_; }

  /// Releases the handle unless this is a system key; again does nothing.
  void close() noexcept;
  /// Opens a child (one or more levels) for reading, or for reading and
  /// writing. Null when it is missing or cannot be opened; access denied
  /// raises RegistryException.
  std::unique_ptr<RegistryKey> openSubKey(std::string_view subKey, bool writable) const;
  /// Number of direct children; 0 when the key cannot be queried.
  std::int32_t subKeyCount() const;
  /// Names of the direct children in enumeration order. A child that cannot
  /// be enumerated (removed meanwhile, name too long) is left out.
  std::vector<std::string> subKeyNames() const;
  /// The text of a REG_SZ or REG_EXPAND_SZ value (the unnamed value for an
  /// empty name) up to its first NUL, REG_EXPAND_SZ expanded unless
  /// keepUnexpanded. The default for anything else, and for a value that
  /// grows, goes or stops being a string between the two queries of a read.
  std::string readString(std::string_view valueName, std::string_view defaultText, bool keepUnexpanded) const;
  /// Deletes a child and everything below it, depth first; what was deleted
  /// before a failure stays deleted. A symbolic link in the tree is deleted
  /// as a link: the key it points to stays. Raises RegistryException when
  /// the name is empty or the child is missing (before anything is
  /// deleted), when access is denied or the tree is nested deeper than
  /// maxRegistryNesting, Win32Exception for other failures.
  void deleteSubKeyTree(std::string_view subKey) const;

  /// Raises RegistryException for codes 2 and 5, else Win32Exception with
  /// the system's text for the code, CR LF and the key name.
  [[noreturn]] static void throwRegistryError(std::uint32_t code, std::string_view keyName);

 private:
  std::string childName(std::string_view subKey) const;
  /// openSubKey with RegOpenKeyExW's options (REG_OPTION_OPEN_LINK).
  std::unique_ptr<RegistryKey> open(std::string_view subKey, bool writable, DWORD options) const;
  void deleteTree(std::string_view subKey, int levelsLeft) const;
  /// Deletes a child that has no children, a symbolic link as itself.
  void deleteEmptyKey(std::string_view subKey) const;

  KeyHandle handle_;
  std::string name_;
  bool systemKey_;
  bool perfData_;
  bool writable_;
};

/// Fills the root-key table once; later calls do nothing.
void initRootKeys();
/// The seven root keys in the order of rootKeyNames; empty before initRootKeys.
const std::vector<std::unique_ptr<RegistryKey>>& rootKeys();

}  // namespace vetch::sys::win32
