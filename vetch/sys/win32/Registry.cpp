#include "vetch/sys/win32/Registry.h"

#include <algorithm>
#include <stdexcept>

#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

#include <winternl.h>

// Deletes the key that the handle refers to; what RegDeleteKeyW calls once
// it has opened the key.
extern "C" NTSTATUS NTAPI NtDeleteKey(HANDLE key);

namespace vetch::sys::win32 {
namespace {

// In the order of rootKeyNames: each handle's low bits are its index.
const std::array<HKEY, rootKeyNames.size()> predefinedKeys = {
    HKEY_CLASSES_ROOT,     HKEY_CURRENT_USER,   HKEY_LOCAL_MACHINE, HKEY_USERS,
    HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG, HKEY_DYN_DATA,
};

std::vector<std::unique_ptr<RegistryKey>> rootKeyTable;

std::size_t rootIndex(HKEY predefined) {
  const std::size_t index = reinterpret_cast<std::uintptr_t>(predefined) & 0x0FFFFFFF;
  if (index >= predefinedKeys.size() || predefinedKeys[index] != predefined) {
    throw std::invalid_argument("not a predefined registry key");
  }
  return index;
}

// Checked before the handle is taken, so that a bad value is never closed.
HKEY checkedPredefined(HKEY predefined) {
  rootIndex(predefined);
  return predefined;
}

bool isString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

constexpr const char* noSuchSubKey = "Cannot delete a subkey tree because the subkey does not exist.";

}  // namespace

RegistryKey::RegistryKey(HKEY handle, bool writable, bool systemKey, bool perfData)
    : handle_(handle), systemKey_(systemKey), perfData_(perfData), writable_(writable) {}

RegistryKey::RegistryKey(HKEY predefined)
    : handle_(checkedPredefined(predefined)),
      name_(rootKeyNames[rootIndex(predefined)]),
      systemKey_(true),
      perfData_(predefined == HKEY_PERFORMANCE_DATA),
      writable_(true) {}

RegistryKey::~RegistryKey() {
  close();
  if (systemKey_) handle_.release();
}

void RegistryKey::close() noexcept {
  if (!systemKey_) handle_.reset();
}

std::string RegistryKey::childName(std::string_view subKey) const { return name_ + "\\" + std::string(subKey); }

std::unique_ptr<RegistryKey> RegistryKey::openSubKey(std::string_view subKey, bool writable) const {
  return open(subKey, writable, 0);
}

std::unique_ptr<RegistryKey> RegistryKey::open(std::string_view subKey, bool writable, DWORD options) const {
  const REGSAM access = writable ? (KEY_READ | KEY_WRITE) : KEY_READ;
  HKEY opened = nullptr;
  const LSTATUS status = RegOpenKeyExW(handle(), text::toUtf16z(subKey).get(), options, access, &opened);
  if (status == ERROR_ACCESS_DENIED) throwRegistryError(status, childName(subKey));
  if (status != ERROR_SUCCESS || opened == nullptr || opened == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) {
    return nullptr;
  }
  KeyHandle owner(opened);
  auto key = std::make_unique<RegistryKey>(nullptr, writable, false, false);
  key->handle_ = std::move(owner);
  key->name_ = childName(subKey);
  return key;
}

std::int32_t RegistryKey::subKeyCount() const {
  DWORD count = 0;
  RegQueryInfoKeyW(handle(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr);
  return static_cast<std::int32_t>(count);
}

std::vector<std::string> RegistryKey::subKeyNames() const {
  const std::int32_t count = subKeyCount();
  std::vector<std::string> names;
  if (count <= 0) return names;
  names.reserve(count);
  std::array<wchar_t, 256> buffer;
  for (DWORD index = 0; index < static_cast<DWORD>(count); ++index) {
    DWORD length = buffer.size();
    // Fails when children went away since the count, or for a name of 256
    // units, which Wine allows: such an entry has no name to give.
    if (RegEnumKeyExW(handle(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      continue;
    }
    names.push_back(text::fromUtf16(std::wstring_view(buffer.data(), std::min<std::size_t>(length, buffer.size()))));
  }
  return names;
}

std::string RegistryKey::readString(std::string_view valueName, std::string_view defaultText,
                                    bool keepUnexpanded) const {
  const text::Utf16z name = text::toUtf16z(valueName);
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(handle(), name.get(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || !isString(type)) {
    return std::string(defaultText);
  }
  // Rounded up so that an odd byte count still fits; never empty, so that
  // the second query always has a buffer to write into.
  std::vector<wchar_t> buffer(std::max<DWORD>(1, (size + 1) / 2));
  DWORD bytes = buffer.size() * sizeof(wchar_t);
  // The value may have grown, shrunk, changed its type or gone since the
  // first query: only what this query answers counts.
  if (RegQueryValueExW(handle(), name.get(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) !=
          ERROR_SUCCESS ||
      !isString(type)) {
    return std::string(defaultText);
  }
  // Registry data need not end in a NUL, and a last odd byte is half a unit.
  std::wstring_view units(buffer.data(), std::min<std::size_t>(bytes / sizeof(wchar_t), buffer.size()));
  units = units.substr(0, units.find(L'\0'));
  std::string value = text::fromUtf16(units);
  if (keepUnexpanded || type != REG_EXPAND_SZ) return value;
  return expandEnvironment(value).value_or(value);
}

void RegistryKey::deleteSubKeyTree(std::string_view subKey) const {
  // An empty name opens this key itself: the walk would empty it before
  // the delete failed.
  if (subKey.empty()) throw RegistryException(noSuchSubKey);
  deleteTree(subKey, maxRegistryNesting);
}

// The tree may come from another program, and Wine allows any depth: the
// recursion stops at the nesting limit instead of at the end of the stack.
void RegistryKey::deleteTree(std::string_view subKey, int levelsLeft) const {
  if (levelsLeft == 0) {
    throw RegistryException("Cannot delete a subkey tree nested deeper than " + std::to_string(maxRegistryNesting) +
                            " levels.");
  }
  {
    // A symbolic link is opened as itself, which has no children: the key
    // it points to, perhaps outside the tree, is not walked.
    const std::unique_ptr<RegistryKey> child = open(subKey, true, REG_OPTION_OPEN_LINK);
    if (!child) throw RegistryException(noSuchSubKey);
    if (child->subKeyCount() > 0) {
      for (const std::string& name : child->subKeyNames()) child->deleteTree(name, levelsLeft - 1);
    }
  }
  deleteEmptyKey(subKey);
}

// RegDeleteKeyW opens the key it deletes following a symbolic link, and so
// deletes the link's target; this opens a link as itself and deletes that.
void RegistryKey::deleteEmptyKey(std::string_view subKey) const {
  KeyHandle doomed;
  LSTATUS status = RegOpenKeyExW(handle(), text::toUtf16z(subKey).get(), REG_OPTION_OPEN_LINK, DELETE, doomed.put());
  if (status == ERROR_SUCCESS) status = static_cast<LSTATUS>(RtlNtStatusToDosError(NtDeleteKey(doomed.get())));
  if (status != ERROR_SUCCESS) throwRegistryError(status, childName(subKey));
}

void RegistryKey::throwRegistryError(std::uint32_t code, std::string_view keyName) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      throw RegistryException("The specified registry key does not exist.");
    case ERROR_ACCESS_DENIED:
      throw RegistryException("Access to the registry key '" + std::string(keyName) + "' is denied.");
    default:
      throw core::Win32Exception(findSystemMessage(code).value_or("") + "\r\n" + std::string(keyName));
  }
}

void initRootKeys() {
  if (!rootKeyTable.empty()) return;
  for (HKEY predefined : predefinedKeys) rootKeyTable.push_back(std::make_unique<RegistryKey>(predefined));
}

const std::vector<std::unique_ptr<RegistryKey>>& rootKeys() { return rootKeyTable; }

}  // namespace vetch::sys::win32
