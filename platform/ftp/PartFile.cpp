#include "platform/ftp/PartFile.h"

#include <atomic>
#include <cstdint>

#include "platform/ftp/FtpError.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace platform::ftp {

namespace {

// Only a process that ended before it could delete its part file leaves one
// with this process's id; a few more numbers step over such leftovers.
constexpr int kNameAttempts = 16;

std::wstring partSuffix() {
  static std::atomic<std::uint32_t> lastNumber{0};
  return L".part-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++lastNumber);
}

}  // namespace

PartFile::PartFile(std::string_view target) : target_(target) {
  try {
    wideTarget_ = vetch::text::toUtf16(target);
  } catch (const vetch::core::Exception& malformed) {
    throw FtpError(target_ + ": " + malformed.message());
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    widePart_ = wideTarget_ + partSuffix();
    file_.reset(CreateFileW(widePart_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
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
  file_.reset();
  if (!MoveFileExW(widePart_.c_str(), wideTarget_.c_str(), MOVEFILE_REPLACE_EXISTING)) fail();
  widePart_.clear();
}

void PartFile::fail() const {
  const DWORD error = GetLastError();
  throw FtpError(target_ + ": " + vetch::sys::win32::systemMessage(error));
}

}  // namespace platform::ftp
