/*
 * Keeps a stack of read folders, each on the way to the next, as a depth-first walk meets them.
 * Every lookup first pops the folders that are not on the way to the one asked for. sizeOf reads
 * and pushes a folder it lacks, madeFolder pushes an empty listing without reading, and saved
 * updates the top listing so a later size test sees the new file.
 */
#include "tollbrook/LocalFiles.h"

namespace tollbrook {
namespace {

// The folder part and the name of a path.
std::pair<std::string, std::string> split(const std::string& file) {
  const size_t separator = file.rfind('\\');
  if (separator == std::string::npos) return {std::string(), file};
  return {file.substr(0, separator), file.substr(separator + 1)};
}

bool isOnTheWayTo(const std::string& folder, const std::string& target) {
  // A prefix counts only at a folder boundary: "C:\a" is on the way to itself and to "C:\a\b", not
  // to "C:\ab".
  return target.starts_with(folder) && (target.size() == folder.size() || target[folder.size()] == '\\');
}

}  // namespace

std::optional<std::uint64_t> LocalFiles::sizeOf(const std::string& file) {
  const auto [folder, name] = split(file);
  platform::fs::FolderFiles* files = find(folder);
  if (!files) files = &onTheWay_.emplace_back(folder, platform::fs::FolderFiles(folder)).second;
  return files->sizeOf(name);
}

void LocalFiles::madeFolder(const std::string& folder) {
  if (!find(folder)) onTheWay_.emplace_back(folder, platform::fs::FolderFiles());
}

void LocalFiles::saved(const std::string& file, std::uint64_t size) {
  const auto [folder, name] = split(file);
  if (platform::fs::FolderFiles* files = find(folder)) files->set(name, size);
}

platform::fs::FolderFiles* LocalFiles::find(const std::string& folder) {
  while (!onTheWay_.empty() && !isOnTheWayTo(onTheWay_.back().first, folder)) onTheWay_.pop_back();
  if (onTheWay_.empty() || onTheWay_.back().first != folder) return nullptr;
  return &onTheWay_.back().second;
}

}  // namespace tollbrook
