/*
 * Creates a newly named folder under the system's temporary folder, removes it with everything in
 * it on destruction, and reads, writes and lists entries inside it. Paths of entries inside the
 * folder go through exactPath, so Win32 leaves names with trailing dots or device names as they
 * are. forEachEntry drives both the listing and the recursive removal. unixPath asks a kernel32
 * export for the Linux path of a Windows one.
 */
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>

#include "vetch/sys/win32/Handles.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace testsupport {
namespace {

using vetch::core::Exception;
using vetch::sys::win32::systemMessage;
using vetch::text::fromUtf16z;
using vetch::text::toUtf16;

// The message comes from GetLastError, so this must be called before any other Win32 call can
// overwrite that code.
Exception lastError(std::string_view what, std::string_view path) {
  return Exception(std::string(what) + " \"" + std::string(path) + "\": " + systemMessage(GetLastError()));
}

// A path that Win32 takes as it is: a name with a trailing dot or blank, or
// one that names a device (CON), would otherwise reach another entry.
std::wstring exactPath(const std::string& path) { return L"\\\\?\\" + toUtf16(path); }

// Calls back with the name and attributes of every entry of a folder
// (path with a trailing backslash), "." and ".." left out.
void forEachEntry(const std::string& folder, const std::function<void(const std::string&, DWORD)>& visit) {
  WIN32_FIND_DATAW entry;
  // The search pattern is the folder followed by "*"; the handle closes the search when the
  // function returns.
  const vetch::sys::win32::FindHandle find(FindFirstFileW(exactPath(folder + "*").c_str(), &entry));
  // A folder that cannot be listed yields no visits rather than an error.
  if (!find) return;
  do {
    const std::string name = fromUtf16z(entry.cFileName);
    // Skipping "." and ".." keeps the recursion in removeTree from looping on the folder itself or
    // its parent.
    if (name != "." && name != "..") visit(name, entry.dwFileAttributes);
  } while (FindNextFileW(find.get(), &entry));
}

// Read-only entries are made writable first: Wine refuses to delete them.
bool removeTree(const std::string& folder) {
  bool removed = true;
  forEachEntry(folder, [&](const std::string& name, DWORD attributes) {
    // The folder ends with a backslash, so appending the name gives the entry's full path.
    const std::string path = folder + name;
    const std::wstring path16 = exactPath(path);
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path16.c_str(), FILE_ATTRIBUTE_NORMAL);
    // A directory that is a reparse point is not descended into; RemoveDirectoryW then removes
    // only the link, not what it points to.
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (isFolder) {
      // The call comes before "&& removed" so it still runs after an earlier failure; one stuck
      // entry does not keep the rest from going, and removed only records that something failed.
      removed = removeTree(path + "\\") && removed;
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      removed = RemoveDirectoryW(path16.c_str()) && removed;
    } else {
      removed = DeleteFileW(path16.c_str()) && removed;
    }
  });
  // The folder itself goes last and fails if any entry stayed in it.
  return RemoveDirectoryW(exactPath(folder).c_str()) && removed;
}

}  // namespace

TempFolder::TempFolder(std::string_view prefix) {
  wchar_t temp[MAX_PATH + 1];
  // GetTempPathW gives the length without the terminator, or the size it needs when the buffer is
  // too small, so a result above MAX_PATH means the path did not fit.
  const DWORD units = GetTempPathW(MAX_PATH + 1, temp);
  if (units == 0 || units > MAX_PATH) throw Exception("No temporary folder: " + systemMessage(GetLastError()));
  // With prefix "server-" in process 4242 the first folder is the temporary path followed by
  // "server-4242-1".
  const std::string base = fromUtf16z(temp) + std::string(prefix) + std::to_string(GetCurrentProcessId()) + "-";
  // Test programs run side by side, so the number alone does not make a name new.
  static std::atomic<unsigned> counter{0};
  for (;;) {
    const std::string candidate = base + std::to_string(++counter);
    // An existing folder is never reused: the loop moves on to the next number, and any other
    // error throws.
    if (CreateDirectoryW(toUtf16(candidate).c_str(), nullptr)) {
      path_ = candidate + "\\";
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw lastError("Cannot create the folder", candidate);
  }
}

TempFolder::~TempFolder() {
  // A failed removal becomes a test failure rather than an exception, since a destructor must not
  // throw.
  if (!removeTree(path_)) ADD_FAILURE() << "Could not remove the temporary folder \"" << path_ << "\"";
}

std::optional<std::string> TempFolder::readFile(std::string_view name) const {
  const std::string path = path_ + std::string(name);
  // Sharing read, write and delete lets a file be read while another process still writes or
  // removes it.
  const vetch::sys::win32::FileHandle file(CreateFileW(exactPath(path).c_str(), GENERIC_READ,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // Any failure to open, not only a missing file, gives nothing.
  if (!file) return std::nullopt;
  std::string content;
  char buffer[65536];
  DWORD got = 0;
  for (;;) {
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) throw lastError("Cannot read", path);
    // ReadFile reports zero bytes at the end of the file, which ends the loop.
    if (got == 0) return content;
    content.append(buffer, got);
  }
}

void TempFolder::writeFile(std::string_view name, std::string_view bytes) const {
  const std::string path = path_ + std::string(name);
  const vetch::sys::win32::FileHandle file(
      CreateFileW(exactPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) throw lastError("Cannot create", path);
  DWORD written = 0;
  if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    throw lastError("Cannot write", path);
  }
}

void TempFolder::makeFolder(std::string_view name) const {
  const std::string path = path_ + std::string(name);
  if (!CreateDirectoryW(exactPath(path).c_str(), nullptr)) throw lastError("Cannot create the folder", path);
}

std::vector<std::string> TempFolder::names(std::string_view subFolder) const {
  std::vector<std::string> names;
  // An empty name lists the folder itself; otherwise a backslash is added because forEachEntry
  // expects one.
  const std::string folder = subFolder.empty() ? path_ : path_ + std::string(subFolder) + "\\";
  forEachEntry(folder, [&](const std::string& name, DWORD) { names.push_back(name); });
  // The file system decides the order of the search, so sorting gives tests a fixed order to
  // compare against.
  std::sort(names.begin(), names.end());
  return names;
}

std::string unixPath(std::string_view windowsPath) {
  using ToUnix = char*(CDECL*)(const wchar_t*);
  // The export is looked up at run time; when it is missing the function throws instead of calling
  // through null.
  const auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) throw Exception("Not running under Wine: no wine_get_unix_file_name");
  char* converted = toUnix(toUtf16(windowsPath).c_str());
  if (!converted) throw Exception("Wine has no Linux path for \"" + std::string(windowsPath) + "\"");
  std::string path = converted;
  // The converted string is copied first and then released with HeapFree on the process heap.
  HeapFree(GetProcessHeap(), 0, converted);
  // Only a trailing slash after other characters is dropped, so "/tmp/x/" becomes "/tmp/x" while
  // "/" stays.
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace testsupport
