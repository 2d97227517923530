/*
 * Gives each test a private registry tree under HKEY_CURRENT_USER\\Software named with the process
 * id, with helpers that create keys, values, read-denied keys and symbolic links in it by paths
 * relative to root_. The constructor first deletes any tree left under the same name, then creates
 * it. The destructor undoes what could block removal: it deletes links as links and restores
 * access on denied keys that still exist, then closes root_ and deletes the tree. denied_ and
 * links_ record the paths for that cleanup. Setup failures throw runtime_error, while cleanup
 * failures are reported as test failures.
 */
#include "tests/vetch/ScratchTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

#include <sddl.h>
#include <winternl.h>

// ntdll's: links are made with the native name of their target and can be
// deleted as links only through a handle.
extern "C" NTSTATUS NTAPI NtQueryKey(HANDLE key, int informationClass, void* information, ULONG size,
                                     ULONG* needed);
extern "C" NTSTATUS NTAPI NtDeleteKey(HANDLE key);

namespace registrytest {
namespace {

using vetch::sys::win32::KeyHandle;
using vetch::sys::win32::systemMessage;
using vetch::text::toUtf16;

// Turns a failed status into a runtime_error carrying the system text.
void check(LSTATUS status, std::string_view what) {
  if (status != ERROR_SUCCESS) throw std::runtime_error(std::string(what) + ": " + systemMessage(status));
}

// The descriptor is freed with LocalFree when its owner goes out of scope.
HLOCAL freeLocal(HLOCAL memory) { return LocalFree(memory); }

// Reading denied to everyone; all else, changing the descriptor back and
// deleting included, allowed.
constexpr wchar_t denyReadingSddl[] = L"D:(D;;KR;;;WD)(A;;KA;;;WD)";
constexpr wchar_t allowAllSddl[] = L"D:(A;;KA;;;WD)";

// The key is opened with nothing but WRITE_DAC, which is all the DACL change needs.
void setDacl(HKEY parent, const std::string& relative, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
    throw std::runtime_error("bad security descriptor");
  }
  const vetch::sys::win32::UniqueResource<PSECURITY_DESCRIPTOR, freeLocal> owner(descriptor);
  KeyHandle key;
  check(RegOpenKeyExW(parent, toUtf16(relative).c_str(), 0, WRITE_DAC, key.put()), "open " + relative);
  check(RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor), "secure " + relative);
}

constexpr int keyNameInformation = 3;

// The key's name in the registry's own namespace, "\REGISTRY\USER\<sid>\...".
std::wstring nativeName(HKEY key) {
  // The result is a ULONG byte count followed by the name's units without a terminator; the
  // alignment lets that count start the buffer.
  alignas(ULONG) char information[2048];
  ULONG needed = 0;
  const NTSTATUS status = NtQueryKey(key, keyNameInformation, information, sizeof information, &needed);
  // The NTSTATUS is converted to a Win32 code so that check can give its text.
  if (status != 0) check(static_cast<LSTATUS>(RtlNtStatusToDosError(status)), "name of a key");
  ULONG bytes = 0;
  std::memcpy(&bytes, information, sizeof bytes);
  return std::wstring(reinterpret_cast<const wchar_t*>(information + sizeof bytes), bytes / sizeof(wchar_t));
}

void deleteLink(HKEY parent, const std::string& relative) {
  KeyHandle link;
  // REG_OPTION_OPEN_LINK opens the link itself rather than its target.
  if (RegOpenKeyExW(parent, toUtf16(relative).c_str(), REG_OPTION_OPEN_LINK, DELETE, link.put()) != ERROR_SUCCESS) {
    return;  // deleted already
  }
  const NTSTATUS status = NtDeleteKey(link.get());
  if (status != 0) check(static_cast<LSTATUS>(RtlNtStatusToDosError(status)), "delete link " + relative);
}

}  // namespace

// Example: L"ab" gives 4 bytes, and 6 bytes with its terminator, since wchar_t is two bytes here.
std::string utf16Bytes(std::wstring_view text, bool terminated) {
  std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  if (terminated) bytes.append(sizeof(wchar_t), '\0');
  return bytes;
}

ScratchTree::ScratchTree() : path_("Software\\Tollbrook registry test " + std::to_string(GetCurrentProcessId())) {
  // The result is ignored: this only clears a tree left by an earlier process with the same id,
  // and a missing tree is fine.
  RegDeleteTreeW(HKEY_CURRENT_USER, toUtf16(path_).c_str());
  check(RegCreateKeyExW(HKEY_CURRENT_USER, toUtf16(path_).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, root_.put(),
                        nullptr),
        "create " + path_);
}

ScratchTree::~ScratchTree() {
  try {
    // RegDeleteTreeW would follow them.
    for (const std::string& relative : links_) deleteLink(root_.get(), relative);
    for (const std::string& relative : denied_) {
      if (exists(relative)) setDacl(root_.get(), relative, allowAllSddl);
    }
  } catch (const std::exception& failure) {
    ADD_FAILURE_AT(__FILE__, __LINE__) << failure.what();
  }
  // The handle is closed before its tree is deleted.
  root_.reset();
  const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, toUtf16(path_).c_str());
  if (status != ERROR_SUCCESS) ADD_FAILURE_AT(__FILE__, __LINE__) << "cannot remove " << path_ << ": " << status;
}

std::string ScratchTree::fullName(std::string_view relative) const {
  std::string name = "HKEY_CURRENT_USER\\" + path_;
  // An empty relative path names the tree itself, with no trailing backslash.
  if (!relative.empty()) name.append("\\").append(relative);
  return name;
}

void ScratchTree::createKey(std::string_view relative) const { create(relative); }

// Opens the key if it exists and creates any missing levels on the way.
KeyHandle ScratchTree::create(std::string_view relative) const {
  KeyHandle key;
  check(RegCreateKeyExW(root_.get(), toUtf16(relative).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                        nullptr),
        "create " + std::string(relative));
  return key;
}

void ScratchTree::setValue(std::string_view relative, std::string_view name, DWORD type, std::string_view bytes) const {
  const KeyHandle key = create(relative);
  check(RegSetValueExW(key.get(), toUtf16(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                       static_cast<DWORD>(bytes.size())),
        "set " + std::string(name));
}

void ScratchTree::denyReading(std::string_view relative) {
  // Recorded before the DACL is set, so the destructor checks this key even if setting it fails.
  denied_.emplace_back(relative);
  setDacl(root_.get(), denied_.back(), denyReadingSddl);
}

void ScratchTree::createLink(std::string_view relative, std::string_view target) {
  // The target is the root's native name plus the relative path, so a link can point anywhere in
  // the tree, the tree itself included.
  const std::wstring targetName = nativeName(root_.get()) + L"\\" + toUtf16(target);
  KeyHandle link;
  check(RegCreateKeyExW(root_.get(), toUtf16(relative).c_str(), 0, nullptr, REG_OPTION_CREATE_LINK, KEY_ALL_ACCESS,
                        nullptr, link.put(), nullptr),
        "create link " + std::string(relative));
  // Recorded right after creation, so the destructor deletes the link even if pointing it fails.
  links_.emplace_back(relative);
  // Without its terminating NUL, as the registry takes a link's target.
  check(RegSetValueExW(link.get(), L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(targetName.data()),
                       static_cast<DWORD>(targetName.size() * sizeof(wchar_t))),
        "point link " + std::string(relative));
}

bool ScratchTree::exists(std::string_view relative) const {
  KeyHandle key;
  // REG_OPTION_OPEN_LINK reports a link itself, so a link that leads nowhere still exists.
  const LSTATUS status =
      RegOpenKeyExW(root_.get(), toUtf16(relative).c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, key.put());
  if (status == ERROR_FILE_NOT_FOUND) return false;
  // A key that denies reading is there all the same.
  return status == ERROR_SUCCESS || status == ERROR_ACCESS_DENIED;
}

}  // namespace registrytest
