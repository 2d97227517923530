/*
 * Lists every file and folder below a folder of a TempFolder into a map, so that a mirror can be
 * compared with its source. addEntries walks the folder with FindFirstFileW and FindNextFileW,
 * recursing into subfolders, and reads each file through the TempFolder. PrintTo keeps failure
 * messages short by printing a size, the first bytes and a hash.
 */
#include "tests/tool/FolderTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "vetch/sys/win32/Handles.h"
#include "vetch/text/Unicode.h"

namespace tooltest {
namespace {

constexpr size_t kBytesShown = 24;

// Tells apart contents whose first bytes agree.
std::uint64_t fnv1a(std::string_view bytes) {
  // 64-bit FNV-1a offset basis and prime.
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char byte : bytes) hash = (hash ^ static_cast<unsigned char>(byte)) * 0x100000001B3u;
  return hash;
}

// Names are taken exactly, as the test folders take them.
void addEntries(const testsupport::TempFolder& root, const std::string& folder, const std::string& prefix,
                FolderTree& tree) {
  WIN32_FIND_DATAW found;
  // The "\\?\" prefix turns off path normalisation, so names ending in a dot or blank, and long
  // paths, are found as they are.
  const vetch::sys::win32::FindHandle find(
      FindFirstFileW((L"\\\\?\\" + vetch::text::toUtf16(root.path() + folder + "*")).c_str(), &found));
  // A missing or unreadable folder adds nothing, so a missing root gives an empty tree.
  if (!find) return;
  do {
    const std::string name = vetch::text::fromUtf16z(found.cFileName);
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A folder's key ends with "/", so it never equals a file's key. Paths on disk use
      // backslashes, and keys use slashes.
      tree[prefix + name + "/"] = {true, ""};
      addEntries(root, folder + name + "\\", prefix + name + "/", tree);
    } else {
      const std::optional<std::string> bytes = root.readFile(folder + name);
      // An unreadable file is still entered, with empty bytes, so the comparison also shows it.
      if (!bytes) ADD_FAILURE() << "cannot read " << root.path() << folder << name;
      tree[prefix + name] = {false, bytes.value_or("")};
    }
  } while (FindNextFileW(find.get(), &found));
}

}  // namespace

void PrintTo(const TreeEntry& entry, std::ostream* out) {
  if (entry.isFolder) {
    *out << "folder";
    return;
  }
  *out << entry.bytes.size() << " bytes " << ::testing::PrintToString(entry.bytes.substr(0, kBytesShown))
       << (entry.bytes.size() > kBytesShown ? "..." : "") << " fnv " << std::hex << fnv1a(entry.bytes) << std::dec;
}

FolderTree folderTree(const testsupport::TempFolder& root, const std::string& folder) {
  FolderTree tree;
  addEntries(root, folder, "", tree);
  return tree;
}

}  // namespace tooltest
