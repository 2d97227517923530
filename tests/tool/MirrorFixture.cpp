/*
 * Sets up mirror tests against an FTP server. Each MirrorRun writes one fixed file set under pub
 * when it is built, and mirrorOf, remoteNames and allBut build their expectations from that same
 * map. mirror and mirrorInto run the tool with the connection arguments for the current
 * ServerCase. checkFound reads the "Found: " lines from the tool's output, and expectedOutput
 * rebuilds the full console text in that same order. The sortsListings flag in kServers decides
 * whether the found order must match exactly.
 */
#include "tests/tool/MirrorFixture.h"

#include <algorithm>
#include <cstdint>

namespace tooltest {
namespace {

using testsupport::RunResult;
using testsupport::ServerKind;

// A linear congruential step gives bytes that are fixed for each seed, so the remote contents are
// the same on every run, and different seeds make files of equal length differ.
std::string variedBytes(size_t count, std::uint32_t seed) {
  std::string bytes;
  std::uint32_t state = seed;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    // The shift keeps the high bits of the state, and the cast keeps eight of them.
    bytes += static_cast<char>(state >> 23);
  }
  return bytes;
}

// The map keys use forward slashes, but folders on the server side are written with backslashes.
std::string withBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Whether the names that begin with the prefix stand side by side.
bool adjacent(const std::vector<std::string>& names, const std::string& prefix) {
  const auto inside = [&prefix](const std::string& name) { return name.starts_with(prefix); };
  const auto first = std::find_if(names.begin(), names.end(), inside);
  const auto afterRun = std::find_if_not(first, names.end(), inside);
  // No match at all also returns true, because first and afterRun are then both end. For
  // {"sub/x","b","sub/y"} the run stops at "b", and the later "sub/y" gives false.
  return std::none_of(afterRun, names.end(), inside);
}

}  // namespace

void PrintTo(const ServerCase& server, std::ostream* out) { *out << server.name; }

const ServerCase kServers[2] = {
    {ServerKind::Pyftpdlib, "pyftpdlib", "tester", "secret", false},
    {ServerKind::Vsftpd, "vsftpd", "anonymous", "guest", true},
};

std::string serverName(const ::testing::TestParamInfo<ServerCase>& info) { return info.param.name; }

const std::string kNonAsciiName = "gr\xC3\xBC\xC3\x9F.txt";

const std::map<std::string, std::string>& remoteFiles() {
  // The map is built once, on the first call. Its keys are paths below pub, and they sort by
  // bytes, so "UPPER.TXT" comes before "a.txt".
  static const std::map<std::string, std::string> files = {
      {"a.txt", "alpha\r\n"},
      {"UPPER.TXT", "UPPER\n"},
      {kNonAsciiName,
       "Gr\xC3\xBC\xC3\x9F"
       "e\r\n"},
      {"big.bin", variedBytes(3 * 1024 * 1024 + 17, 1)},
      {"1024.dat", variedBytes(1024, 2)},
      {"1025.dat", variedBytes(1025, 3)},
      {"sub/a.txt", "sub alpha\n"},
      {"sub/b.log", "log line\n"},
      {"sub/empty.dat", ""},
      {"sub/deeper/c.txt", "charlie\n"},
      // Listed after the sub-folder, whose files a depth-first walk puts first.
      {"z.dat", "last\n"},
  };
  return files;
}

std::vector<std::string> remoteNames() {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : remoteFiles()) names.push_back(name);
  return names;
}

std::vector<std::string> allBut(const std::vector<std::string>& left) {
  std::vector<std::string> names = remoteNames();
  // Names in left that are not remote files are simply ignored.
  std::erase_if(names, [&](const std::string& name) { return std::ranges::find(left, name) != left.end(); });
  return names;
}

FolderTree mirrorOf(const std::vector<std::string>& names) {
  FolderTree tree;
  for (const std::string& name : names) {
    // at() throws for a name that is not among the remote files.
    tree[name] = {false, remoteFiles().at(name)};
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
      // For "sub/deeper/c.txt" the slashes at 3 and 10 add the folder keys "sub/" and
      // "sub/deeper/", each ending in a slash. A folder shared by several files is just written
      // again.
      tree[name.substr(0, slash + 1)] = {true, ""};
    }
  }
  return tree;
}

std::vector<std::string> outputLines(const std::string& output) {
  std::vector<std::string> each;
  // Only text that ends in CRLF counts as a line, so "a\r\nb" gives just {"a"}.
  for (size_t start = 0, end; (end = output.find("\r\n", start)) != std::string::npos; start = end + 2) {
    each.push_back(output.substr(start, end - start));
  }
  return each;
}

std::vector<std::string> foundNames(const std::string& output) {
  constexpr std::string_view kFound = "Found: ";
  std::vector<std::string> names;
  for (const std::string& line : outputLines(output)) {
    if (line.starts_with(kFound)) names.push_back(line.substr(kFound.size()));
  }
  return names;
}

std::string downloading(const std::string& name) { return "Downloading " + name + " ..."; }

MirrorRun::MirrorRun() {
  // Each parent folder is made before its child, and every folder exists before any file is
  // written into it.
  remote_.makeFolder("pub");
  remote_.makeFolder("pub\\sub");
  remote_.makeFolder("pub\\sub\\deeper");
  for (const auto& [name, bytes] : remoteFiles()) remote_.writeFile("pub\\" + withBackslashes(name), bytes);
  tool_.makeFolder("mirror");
}

RunResult MirrorRun::mirror(const std::vector<std::string>& options, const std::string& local,
                            const std::string& remote) const {
  return mirrorInto(tool_.path() + local, options, remote);
}

RunResult MirrorRun::mirrorInto(const std::string& localFolder, const std::vector<std::string>& options,
                                const std::string& remote) const {
  return tool_.run(toolArguments(localFolder, options, remote));
}

std::vector<std::string> MirrorRun::toolArguments(const std::string& localFolder,
                                                  const std::vector<std::string>& options,
                                                  const std::string& remote) const {
  std::vector<std::string> arguments = {"--host=127.0.0.1",
                                        "--port=" + std::to_string(server_.port()),
                                        std::string("--username=") + GetParam().username,
                                        std::string("--password=") + GetParam().password,
                                        "--remote=" + remote,
                                        "--local=" + localFolder};
  // The caller's options always come after the fixed connection arguments.
  arguments.insert(arguments.end(), options.begin(), options.end());
  return arguments;
}

// The trailing backslash matches the folder as the tool prints it in its "files saved to" message.
std::string MirrorRun::localPath(const std::string& local) const { return tool_.path() + local + "\\"; }

FolderTree MirrorRun::localTree(const std::string& local) const { return folderTree(tool_, local + "\\"); }

std::vector<std::string> MirrorRun::checkFound(const RunResult& run, std::vector<std::string> expected) const {
  const std::vector<std::string> found = foundNames(run.output);
  // Byte order, the same order std::sort gives for these names.
  std::sort(expected.begin(), expected.end());
  // In this tree the depth-first walk of a sorted listing gives byte order.
  if (GetParam().sortsListings) {
    EXPECT_EQ(found, expected);
  } else {
    // Servers that do not sort their listings are only checked for the same set of names.
    std::vector<std::string> sorted = found;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
  }
  // Whatever the order, the files of each folder must come out next to each other.
  for (const std::string prefix : {"sub/", "sub/deeper/"}) {
    EXPECT_TRUE(adjacent(found, prefix)) << "the files below " << prefix
                                         << " are apart: " << ::testing::PrintToString(found);
  }
  // The names are returned in the tool's own order, so expectedOutput can rebuild the output line
  // for line.
  return found;
}

std::string MirrorRun::expectedOutput(const std::vector<std::string>& found,
                                      const std::function<std::string(const std::string&)>& perFile,
                                      const std::string& end) const {
  std::vector<std::string> each = {"Connecting 127.0.0.1 ...", "Connected to 127.0.0.1", "cd /pub"};
  for (const std::string& name : found) each.push_back("Found: " + name);
  if (perFile) {
    // The per-file lines follow all the Found lines, in the same order.
    for (const std::string& name : found) each.push_back(perFile(name));
  }
  each.push_back(end);
  return lines(each);
}

}  // namespace tooltest
