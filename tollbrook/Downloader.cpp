#include "tollbrook/Downloader.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <optional>
#include <set>

#include "platform/console/Console.h"
#include "platform/fs/FileSystem.h"
#include "platform/ftp/PartFile.h"
#include "platform/match/Pattern.h"
#include "tollbrook/Config.h"
#include "tollbrook/SafeNames.h"
#include "tollbrook/Text.h"
#include "tollbrook/Util.h"
#include "vetch/core/Exception.h"

namespace tollbrook {
namespace {

using platform::console::printLine;
using platform::ftp::FtpFileInfo;
using platform::ftp::FtpFileType;

// Local folders made or found present during this process.
std::set<std::string> createdFolders;

// A server whose folders lead back into themselves must not walk forever.
constexpr size_t kMaxDepth = 64;

// What one walk may hold, whatever the server lists: far beyond real trees,
// and far below what would exhaust the memory of the process.
constexpr std::uint64_t kMaxFiles = 1'000'000;
constexpr std::uint64_t kMaxHeldBytes = 256 * 1024 * 1024;

size_t depthOf(std::string_view folder) {
  return folder.empty() ? 0 : 1 + std::count(folder.begin(), folder.end(), '/');
}

bool matchesAny(std::string_view name, const std::vector<std::string>& patterns) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [name](const std::string& pattern) { return platform::match::matchesPattern(name, trim(pattern)); });
}

// Whether the run writes an entry of that name in the local folder: a file,
// or a folder on the way to one. Windows matches names ignoring case; the
// names asked about are ASCII, and no character beyond ASCII matches theirs.
bool writesInLocalFolder(const std::vector<FtpFileInfo>& files, std::string_view name) {
  const auto sameLetters = [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); };
  return std::any_of(files.begin(), files.end(), [&](const FtpFileInfo& file) {
    const std::string_view first = std::string_view(file.name).substr(0, file.name.find('/'));
    return std::equal(first.begin(), first.end(), name.begin(), name.end(), sameLetters);
  });
}

std::string listText(const std::vector<std::string>& patterns) {
  std::string text = "[";
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (i > 0) text += ", ";
    text += patterns[i];
  }
  return text + "]";
}

}  // namespace

bool Downloader::connect() {
  try {
    connection = std::make_unique<platform::ftp::FtpClient>();
    connection->setTimeout(std::chrono::seconds(timeout));
    if (passive) connection->setPassive();
    printLine("Connecting {} ...", host);
    try {
      connection->connectAndLogin(host, username, password, port);
    } catch (const std::exception&) {
      printLine("Connect to {} failed, please check the parameters:", host);
      printSettings();
      return false;
    }
    printLine("Connected to {}", host);
    waitPumping(500);
    try {
      connection->changeFolder(remotePath);
    } catch (const std::exception& failure) {
      printLine("cd: {} failed, {}", remotePath, failureText(failure));
      return false;
    }
    printLine("cd {}", remotePath);
    return true;
  } catch (const std::exception& failure) {
    printLine("FTP initialize catch {}", failureText(failure));
    return false;
  }
}

bool Downloader::accepts(const FtpFileInfo& entry) const {
  try {
    if (!include.empty() && !matchesAny(entry.name, include)) return false;
    if (matchesAny(entry.name, exclude)) return false;
    if (entry.hasSize()) {
      if (minSize != -1 && static_cast<std::uint64_t>(minSize) > entry.size) return false;
      if (maxSize != -1 && static_cast<std::uint64_t>(maxSize) < entry.size) return false;
    }
    return true;
  } catch (const std::exception& failure) {
    printLine("filter catch {}, name: {}", failureText(failure), entry.name);
    return false;
  }
}

void Downloader::collect(const std::string& folder) {
  const std::string prefix = folder.empty() ? std::string() : folder + "/";
  // Only the files that the filters admit and the folders to walk are kept;
  // a file is judged by its path, made in one buffer for all of them.
  FtpFileInfo candidate;
  std::vector<FtpFileInfo> entries = connection->list(folder, [&](const FtpFileInfo& entry) {
    if (entry.type == FtpFileType::Folder) return recurse;
    if (entry.type != FtpFileType::File) return false;
    candidate.name.assign(prefix).append(entry.name);
    candidate.type = entry.type;
    candidate.size = entry.size;
    return accepts(candidate);
  });
  hold(prefix, entries);
  for (FtpFileInfo& entry : entries) {
    if (!isSafeName(entry.name)) {
      printLine("Unsafe name, ignored: {}", printableName(entry.name));
      continue;
    }
    entry.name.insert(0, prefix);
    if (entry.type == FtpFileType::Folder) {
      if (depthOf(entry.name) > kMaxDepth) {
        printLine("Too deep, not entered: {}", entry.name);
        continue;
      }
      collect(entry.name);
    } else {
      printLine("Found: {}", entry.name);
      files.push_back(std::move(entry));
    }
  }
}

void Downloader::hold(const std::string& prefix, const std::vector<FtpFileInfo>& entries) {
  for (const FtpFileInfo& entry : entries) {
    if (entry.type == FtpFileType::File) ++heldFiles_;
    heldBytes_ += sizeof(FtpFileInfo) + prefix.size() + entry.name.size();
  }
  if (heldFiles_ > kMaxFiles) {
    throw vetch::core::Exception("Too many files to mirror in one run: more than " + std::to_string(kMaxFiles));
  }
  if (heldBytes_ > kMaxHeldBytes) {
    throw vetch::core::Exception("Too many names to hold in one run: more than " + std::to_string(kMaxHeldBytes) +
                                 " bytes");
  }
}

bool Downloader::download() {
  try {
    if (!connect()) return false;
    collect("");
    if (files.empty()) {
      printLine("No files matched on remote server: {}", remotePath);
      return false;
    }
    if (test) return true;
    // Made at the first transfer, so that a run that fetches nothing leaves
    // the local folder untouched.
    std::optional<platform::ftp::PartFolder> partFolder;
    for (const FtpFileInfo& entry : files) {
      std::string localFile = localPath + entry.name;
      std::replace(localFile.begin() + localPath.size(), localFile.end(), '/', '\\');
      if (!overwrite && entry.hasSize() && localFiles_.sizeOf(localFile) == entry.size) {
        printLine("Same size, ignored: {}", entry.name);
        continue;
      }
      try {
        createPath(localFile);
      } catch (const std::exception& failure) {
        printLine("Error: {}", failureText(failure));
        continue;
      }
      printLine("Downloading {} ...", entry.name);
      try {
        if (!partFolder) {
          partFolder.emplace(localPath, [this](std::string_view name) { return writesInLocalFolder(files, name); });
        }
        localFiles_.saved(localFile, connection->retrieve(entry.name, localFile, entry.size, partFolder->path()));
        ++savedCount;
      } catch (const std::exception& failure) {
        printLine("Download {} failed: {}", entry.name, failureText(failure));
      }
    }
    return true;
  } catch (const std::exception& failure) {
    printLine("Download catch {}, remotePath {}", failureText(failure), remotePath);
    logger().error("Download catch {}, remotePath {}", failureText(failure), remotePath);
    printSettings();
    return false;
  }
}

void Downloader::createPath(const std::string& localFile) {
  // The local folder itself exists: the options were checked against it.
  // What lies above it is not the run's to make, and in the forms \\?\C:\...
  // and \\server\share\... its first pieces are no folders at all.
  const size_t below = localFile.starts_with(localPath) ? localPath.size() : 0;
  for (size_t separator = localFile.find('\\', below); separator != std::string::npos;
       separator = localFile.find('\\', separator + 1)) {
    const std::string folder = localFile.substr(0, separator);
    if (!createdFolders.contains(folder)) makeFolder(folder);
  }
}

void Downloader::makeFolder(const std::string& folder) {
  if (!folder.empty()) {
    if (!platform::fs::exists(folder)) {
      try {
        platform::fs::createFolder(folder);
        localFiles_.madeFolder(folder);
      } catch (const std::exception&) {
        // Another run into the same local folder may have made it first; it
        // may already hold that run's files, so it does not count as empty.
        if (!platform::fs::isFolder(folder)) throw;
      }
    } else if (!platform::fs::isFolder(folder)) {
      throw vetch::core::Exception("Path.createPath :: file/folder conflict: " + folder);
    }
  }
  createdFolders.insert(folder);
}

void Downloader::printSettings() const {
  printLine(
      "host: '{}'\nport: '{}' \nusername: '{}'\npassword: '{}'\nremotePath: '{}'\nlocalPath: '{}'\npassive: "
      "'{}'\ntimeout: '{}'\nrecurse: '{}'        \ninclude: '{}'\nexclude: '{}'\ntest: '{}'\n",
      host, port, username, "********", remotePath, localPath, passive, timeout, recurse, listText(include),
      listText(exclude), test);
}

void Downloader::close() {
  if (connection) connection->close();
}

}  // namespace tollbrook
