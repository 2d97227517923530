#include "platform/ftp/PartFile.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/ftp/FtpError.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace platform::ftp {

namespace {

// Only a process that ended before it could delete its part file leaves one
// with this process's id; a few more numbers step over such leftovers.
constexpr int kNameAttempts = 16;

// Windows allows 255 UTF-16 units in a name; the Linux file systems under
// Wine allow 255 bytes of UTF-8.
constexpr std::size_t kLongestName = 255;

std::wstring partSuffix() {
  static std::atomic<std::uint32_t> lastNumber{0};
  return L".part-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++lastNumber);
}

// The longest start of the name, in whole characters, that leaves room for
// `room` units and bytes before the longest name.
std::wstring_view cutToLeave(std::wstring_view name, std::size_t room) {
  std::size_t units = 0;
  std::size_t bytes = 0;
  while (units < name.size()) {
    const wchar_t unit = name[units];
    const bool pair = IS_HIGH_SURROGATE(unit) && units + 1 < name.size() && IS_LOW_SURROGATE(name[units + 1]);
    const std::size_t width = pair ? 2 : 1;
    const std::size_t utf8 = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
    if (units + width + room > kLongestName || bytes + utf8 + room > kLongestName) break;
    units += width;
    bytes += utf8;
  }
  return name.substr(0, units);
}

}  // namespace

PartFile::PartFile(std::string_view target, std::string_view folder) : target_(target) {
  std::wstring stemFolder;
  std::wstring_view name;
  try {
    wideTarget_ = vetch::text::toUtf16(target);
    const std::size_t nameStart = wideTarget_.find_last_of(L'\\') + 1;
    if (folder.empty()) {
      stemFolder = wideTarget_.substr(0, nameStart);
      name = std::wstring_view(wideTarget_).substr(nameStart);
    } else {
      stemFolder = vetch::text::toUtf16(folder);
    }
  } catch (const vetch::core::Exception& malformed) {
    throw FtpError(target_ + ": " + malformed.message());
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::wstring suffix = partSuffix();
    widePart_ = stemFolder;
    widePart_.append(cutToLeave(name, suffix.size())).append(suffix);
    // DELETE lets commit() rename the file through this handle.
    file_.reset(CreateFileW(widePart_.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (file_) return;
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  fail();
}

PartFile::~PartFile() {
  file_.reset();
  if (!widePart_.empty()) DeleteFileW(widePart_.c_str());
}

void PartFile::write(std::string_view bytes) {
  DWORD written = 0;
  if (!WriteFile(file_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) fail();
}

void PartFile::commit() {
  // Renaming through the open handle looks up the target's name once; a
  // rename by paths would look it up twice, and the part file's name too.
  const DWORD nameBytes = static_cast<DWORD>(wideTarget_.size() * sizeof(wchar_t));
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = nameBytes;
  std::memcpy(rename->FileName, wideTarget_.data(), nameBytes);
  if (!SetFileInformationByHandle(file_.get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) fail();
  widePart_.clear();
  file_.reset();
}

void PartFile::fail() const {
  const DWORD error = GetLastError();
  throw FtpError(target_ + ": " + vetch::sys::win32::systemMessage(error));
}

PartFolder::PartFolder(std::string_view parent, const IsTaken& isTaken) {
  try {
    const std::wstring wideParent = vetch::text::toUtf16(parent);
    const std::wstring separator = wideParent.ends_with(L'\\') ? L"" : L"\\";
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::wstring name = partSuffix();
      if (isTaken(vetch::text::fromUtf16(name))) continue;
      const std::wstring folder = wideParent + separator + name;
      if (CreateDirectoryW(folder.c_str(), nullptr)) {
        SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
        path_ = vetch::text::fromUtf16(folder) + "\\";
        return;
      }
      if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
  } catch (const vetch::core::Exception&) {
    // A parent that is no text of a path holds no folder of ours.
  }
}

PartFolder::~PartFolder() {
  if (!path_.empty()) RemoveDirectoryW(vetch::text::toUtf16(path_).c_str());
}

}  // namespace platform::ftp
