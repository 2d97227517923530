/*
 * Finds the executable's folder by taking the module's path and cutting it after its last
 * separator.
 */
#include "vetch/sys/win32/SpecPath.h"

#include <algorithm>

#include "vetch/sys/win32/Wrapper.h"

namespace vetch::sys::win32 {

std::string executablePath() { return moduleFileName(nullptr); }

std::string executableDirectory() { return directoryOf(executablePath()); }

std::string directoryOf(std::string_view path) {
  const size_t separator = path.find_last_of("/\\");
  if (separator == std::string_view::npos) {
    const size_t colon = path.find(':');
    // For "C:file.exe" the result is "C:"; for a bare "file.exe" it is empty.
    return colon == std::string_view::npos ? std::string() : std::string(path.substr(0, colon + 1));
  }
  std::string folder(path.substr(0, separator + 1));
  std::replace(folder.begin(), folder.end(), '/', '\\');
  return folder;
}

}  // namespace vetch::sys::win32
