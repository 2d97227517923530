/*
 * Builds a case-insensitive map from file name to size, for the files directly in one folder, in a
 * single FindFirstFileExW/FindNextFileW pass. sizeOf() and set() turn the UTF-8 name into UTF-16
 * and look it up in, or write it into, that same map.
 */
#include "platform/fs/FolderFiles.h"

#include "vetch/sys/win32/Handles.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/text/Unicode.h"

namespace platform::fs {

// An ordinal comparison with case ignored orders the map, so two names that differ only in case
// are one key.
bool FolderFiles::IgnoringCase::operator()(const std::wstring& left, const std::wstring& right) const {
  return CompareStringOrdinal(left.data(), static_cast<int>(left.size()), right.data(), static_cast<int>(right.size()),
                              TRUE) == CSTR_LESS_THAN;
}

FolderFiles::FolderFiles(std::string_view folder) {
  const std::wstring pattern = vetch::text::toUtf16(folder) + L"\\*";
  WIN32_FIND_DATAW found;
  // Large fetches bring many entries per call; the basic level leaves out
  // the short names, which nothing here asks for.
  const vetch::sys::win32::FindHandle search(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                                              FindExSearchNameMatch, nullptr,
                                                              FIND_FIRST_EX_LARGE_FETCH));
  // A folder that is missing or unreadable gives no handle, and the map stays empty.
  if (!search) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // The size is rebuilt from its two 32-bit halves: high 1 and low 5 give 4294967301. emplace
    // keeps the first entry when two names compare equal.
    sizes_.emplace(found.cFileName, (std::uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow);
  } while (FindNextFileW(search.get(), &found));
}

std::optional<std::uint64_t> FolderFiles::sizeOf(std::string_view name) const {
  const auto file = sizes_.find(vetch::text::toUtf16(name));
  if (file == sizes_.end()) return std::nullopt;
  return file->second;
}

// Inserts the name, or overwrites the size of an existing name that matches it ignoring case.
void FolderFiles::set(std::string_view name, std::uint64_t size) { sizes_[vetch::text::toUtf16(name)] = size; }

}  // namespace platform::fs
