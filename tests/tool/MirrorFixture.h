#pragma once
// A remote tree served by a real FTP server, and a tool folder that mirrors
// it: what the mirror tests of every server kind share.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/FtpServers.h"
#include "tests/tool/FolderTree.h"
#include "tests/tool/ToolRuns.h"

namespace tooltest {

struct ServerCase {
  testsupport::ServerKind kind;
  const char* name;
  const char* username;
  const char* password;
  /// Whether the server sorts its listings by name.
  bool sortsListings;
};
void PrintTo(const ServerCase& server, std::ostream* out);

/// Both servers; pyftpdlib lists with MLSD in directory order, vsftpd with
/// LIST, sorted.
extern const ServerCase kServers[2];
/// For test names.
std::string serverName(const ::testing::TestParamInfo<ServerCase>& info);

/// A name beyond ASCII, as bytes.
extern const std::string kNonAsciiName;

/// The files below the remote folder /pub, by path relative to it.
const std::map<std::string, std::string>& remoteFiles();
/// Their paths, in byte order.
std::vector<std::string> remoteNames();
/// Those paths without the ones given.
std::vector<std::string> allBut(const std::vector<std::string>& left);

/// The tree that a mirror of exactly these remote files holds: the files
/// and the folders on their way.
FolderTree mirrorOf(const std::vector<std::string>& names);

/// The console lines, without their CR LF.
std::vector<std::string> outputLines(const std::string& output);
/// The names that the "Found: " lines of a run give, in order.
std::vector<std::string> foundNames(const std::string& output);

/// "Downloading {} ..." for the name.
std::string downloading(const std::string& name);

class MirrorRun : public ::testing::TestWithParam<ServerCase> {
 protected:
  /// Serves the remote tree; the tool folder gets an empty "mirror" folder.
  MirrorRun();

  /// Runs the tool for the remote folder (/pub unless given) into the tool
  /// folder's sub-folder `local` (given without a trailing backslash).
  testsupport::RunResult mirror(const std::vector<std::string>& options, const std::string& local = "mirror",
                                const std::string& remote = "/pub") const;
  /// Runs the tool for the remote folder into the local folder given whole.
  testsupport::RunResult mirrorInto(const std::string& localFolder, const std::vector<std::string>& options,
                                    const std::string& remote = "/pub") const;
  /// The arguments of such a run: the server's, then the folders, then the
  /// options.
  std::vector<std::string> toolArguments(const std::string& localFolder, const std::vector<std::string>& options,
                                         const std::string& remote) const;
  /// The local path as the tool reports it.
  std::string localPath(const std::string& local = "mirror") const;
  /// The tree below the tool folder's sub-folder.
  FolderTree localTree(const std::string& local = "mirror") const;

  /// The found names of the run, checked against the files expected (in any
  /// order): the walk is depth first, and in byte order where the server
  /// sorts.
  std::vector<std::string> checkFound(const testsupport::RunResult& run, std::vector<std::string> expected) const;

  /// The console of a run that found these files: the session lines, a
  /// "Found: " line for each, then (unless `perFile` is empty) the line of
  /// `perFile` for each, then `end`.
  std::string expectedOutput(const std::vector<std::string>& found,
                             const std::function<std::string(const std::string&)>& perFile,
                             const std::string& end) const;

  testsupport::TempFolder remote_{"remote-"};
  testsupport::FtpServer server_{GetParam().kind, remote_.path()};
  testsupport::ToolFolder tool_{testsupport::tollbrookExePath()};
};

}  // namespace tooltest
