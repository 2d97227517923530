/*
 * Wraps Win32 file calls behind UTF-8 paths. The existence and folder checks answer false for any
 * path that cannot be queried, and readAll answers nothing on failure. writeFile and createFolder
 * raise a Win32Exception that carries the path and the system's message.
 */
#include "platform/fs/FileSystem.h"

#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Handles.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace platform::fs {
namespace {

using vetch::sys::win32::systemMessage;
using vetch::sys::win32::FileHandle;

std::wstring widePath(std::string_view path) { return vetch::text::toUtf16(path); }

[[noreturn]] void raiseLastError(std::string_view path) {
  const DWORD code = GetLastError();
  throw vetch::core::Win32Exception(std::string(path) + ": " + systemMessage(code));
}

// A path holding a NUL names nothing: the call would see only the part
// before it.
DWORD attributes(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(widePath(path).c_str());
}

}  // namespace

bool exists(std::string_view path) { return attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool isFolder(std::string_view path) {
  const DWORD found = attributes(path);
  return found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<std::string> readAll(std::string_view path) {
  // readAll opens with read and write sharing, so a file another handle is writing can still be
  // read. A failed open or read answers nothing rather than raising.
  FileHandle file(CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes;
  char block[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), block, sizeof block, &got, nullptr)) return std::nullopt;
    // A successful read of zero bytes marks the end of the file.
    if (got == 0) return bytes;
    bytes.append(block, got);
  }
}

void writeFile(std::string_view path, std::string_view bytes) {
  FileHandle file(
      CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) raiseLastError(path);
  while (!bytes.empty()) {
    DWORD written = 0;
    // Each write is capped at 256 MiB, so the count fits the DWORD that WriteFile takes. Bytes are
    // dropped only as far as WriteFile reports them written.
    const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) raiseLastError(path);
    bytes.remove_prefix(written);
  }
}

void createFolder(std::string_view path) {
  // CreateDirectoryW creates only the last folder of the path and fails if that folder already
  // exists or its parent is missing.
  if (!CreateDirectoryW(widePath(path).c_str(), nullptr)) raiseLastError(path);
}

}  // namespace platform::fs
