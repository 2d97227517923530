#include "tests/vetch/ScratchTree.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

#include <sddl.h>

namespace registrytest {
namespace {

using vetch::sys::win32::KeyHandle;
using vetch::sys::win32::systemMessage;
using vetch::text::toUtf16;

void check(LSTATUS status, std::string_view what) {
  if (status != ERROR_SUCCESS) throw std::runtime_error(std::string(what) + ": " + systemMessage(status));
}

HLOCAL freeLocal(HLOCAL memory) { return LocalFree(memory); }

// Reading denied to everyone; all else, changing the descriptor back and
// deleting included, allowed.
constexpr wchar_t denyReadingSddl[] = L"D:(D;;KR;;;WD)(A;;KA;;;WD)";
constexpr wchar_t allowAllSddl[] = L"D:(A;;KA;;;WD)";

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

}  // namespace

std::string utf16Bytes(std::wstring_view text, bool terminated) {
  std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  if (terminated) bytes.append(sizeof(wchar_t), '\0');
  return bytes;
}

ScratchTree::ScratchTree() : path_("Software\\Tollbrook registry test " + std::to_string(GetCurrentProcessId())) {
  RegDeleteTreeW(HKEY_CURRENT_USER, toUtf16(path_).c_str());
  check(RegCreateKeyExW(HKEY_CURRENT_USER, toUtf16(path_).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, root_.put(),
                        nullptr),
        "create " + path_);
}

ScratchTree::~ScratchTree() {
  try {
    for (const std::string& relative : denied_) {
      if (exists(relative)) setDacl(root_.get(), relative, allowAllSddl);
    }
  } catch (const std::exception& failure) {
    ADD_FAILURE_AT(__FILE__, __LINE__) << failure.what();
  }
  root_.reset();
  const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, toUtf16(path_).c_str());
  if (status != ERROR_SUCCESS) ADD_FAILURE_AT(__FILE__, __LINE__) << "cannot remove " << path_ << ": " << status;
}

std::string ScratchTree::fullName(std::string_view relative) const {
  std::string name = "HKEY_CURRENT_USER\\" + path_;
  if (!relative.empty()) name.append("\\").append(relative);
  return name;
}

void ScratchTree::createKey(std::string_view relative) const { create(relative); }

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
  denied_.emplace_back(relative);
  setDacl(root_.get(), denied_.back(), denyReadingSddl);
}

bool ScratchTree::exists(std::string_view relative) const {
  KeyHandle key;
  const LSTATUS status = RegOpenKeyExW(root_.get(), toUtf16(relative).c_str(), 0, KEY_QUERY_VALUE, key.put());
  if (status == ERROR_FILE_NOT_FOUND) return false;
  // A key that denies reading is there all the same.
  return status == ERROR_SUCCESS || status == ERROR_ACCESS_DENIED;
}

}  // namespace registrytest
