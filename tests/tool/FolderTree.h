#pragma once
// A folder with everything below it, for comparing a mirror with its source.

#include <map>
#include <ostream>
#include <string>

#include "tests/support/TempFolder.h"

namespace tooltest {

/// A folder, or a file with its bytes.
struct TreeEntry {
  bool isFolder = false;
  std::string bytes;
  bool operator==(const TreeEntry&) const = default;
};

/// The size and the first bytes only: files of MiBs keep a failure readable.
void PrintTo(const TreeEntry& entry, std::ostream* out);

/// Path relative to the listed folder, "/" between folders, to its entry.
using FolderTree = std::map<std::string, TreeEntry>;

/// Every file and folder below `folder` (relative to `root`, empty or ending
/// with a backslash), with the content of every file.
FolderTree folderTree(const testsupport::TempFolder& root, const std::string& folder);

}  // namespace tooltest
