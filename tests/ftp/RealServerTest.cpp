// The client against the FTP servers of Debian: pyftpdlib lists with MLSD,
// vsftpd refuses MLSD and lists with LIST in Unix form.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ftp/FtpClient.h"
#include "tests/support/FtpServers.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace std::chrono_literals;
using platform::ftp::FtpClient;
using platform::ftp::FtpError;
using platform::ftp::FtpFileInfo;
using platform::ftp::FtpFileType;
using platform::ftp::kNoSize;
using testsupport::FtpServer;
using testsupport::ServerKind;
using testsupport::TempFolder;

// One row per server kind, with the credentials its fixture accepts. missingFileText is compared
// with FtpError::message(), which carries the server's reply text without its code.
struct ServerCase {
  ServerKind kind;
  const char* name;
  const char* user;
  const char* password;
  const char* missingFileText;  // the server's reply to RETR of a missing file
};

// vsftpd logs in anonymously with an empty password, so that path through log-in is exercised as
// well.
const ServerCase kServers[] = {
    {ServerKind::Pyftpdlib, "pyftpdlib", "tester", "secret", "No such file or directory."},
    {ServerKind::Vsftpd, "vsftpd", "anonymous", "", "Failed to open file."},
};

// A name and content beyond ASCII check that bytes pass through listing and RETR unchanged. The
// content ends in CRLF, so a transfer that rewrote line ends would change it.
const std::string kNonAsciiName = "gr\xC3\xBC\xC3\x9F.txt";
const std::string kNonAsciiContent = "Gr\xC3\xBC\xC3\x9F" "e\r\n";

// A linear congruential generator. Each byte comes from the state's high bits, because the low
// bits of such a generator repeat with a short period. It is deterministic, so every run sends the
// same content.
std::string variedBytes(std::size_t count) {
  std::string bytes;
  std::uint32_t state = 1;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 23);
  }
  return bytes;
}

// A remote tree with a sub-folder, an empty file, a file of a few MiB and a
// name beyond ASCII.
struct RemoteTree {
  TempFolder root{"ftp-real-"};
  // The size is odd, so no power-of-two block size divides it, and the last block of a transfer is
  // partial.
  std::string big = variedBytes(3 * 1024 * 1024 + 17);

  RemoteTree() {
    root.makeFolder("sub");
    root.writeFile("sub\\inner.txt", "inner\n");
    root.writeFile("empty.txt", "");
    root.writeFile("big.bin", big);
    root.writeFile(kNonAsciiName, kNonAsciiContent);
  }
};

// A folder's size depends on the server's file system, so it is left out.
struct Entry {
  std::string name;
  FtpFileType type;
  std::uint64_t size;

  // Equality compares all three fields, while ordering compares the name alone. That is enough for
  // sorting, since names within one folder are distinct.
  bool operator==(const Entry&) const = default;
  bool operator<(const Entry& other) const { return name < other.name; }
  friend std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{" << e.name << ", type " << static_cast<int>(e.type) << ", size " << e.size << "}";
  }
};

// The entries by name, without the current and the parent folder that some
// servers list.
std::vector<Entry> entriesOf(const std::vector<FtpFileInfo>& listing) {
  std::vector<Entry> entries;
  for (const FtpFileInfo& info : listing) {
    if (info.type == FtpFileType::CurrentFolder || info.type == FtpFileType::ParentFolder) continue;
    // Folders get kNoSize whatever the server reports, so the comparison does not depend on the
    // file system.
    entries.push_back({info.name, info.type, info.type == FtpFileType::Folder ? kNoSize : info.size});
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

void logIn(FtpClient& client, const FtpServer& server, const ServerCase& c) {
  // Both limits are set so that a server that stops answering fails the test within seconds
  // instead of hanging it.
  client.setReplyDeadline(5s);
  client.setTimeout(5s);
  client.connectAndLogin("127.0.0.1", c.user, c.password, server.port());
}

TEST(RealServer, ListsNamesKindsAndSizes) {
  const RemoteTree tree;
  for (const ServerCase& c : kServers) {
    SCOPED_TRACE(c.name);
    // Each server kind serves the same tree, which is built once outside the loop.
    const FtpServer server(c.kind, tree.root.path());
    FtpClient client;
    logIn(client, server, c);
    EXPECT_EQ(entriesOf(client.list("")), (std::vector<Entry>{{"big.bin", FtpFileType::File, tree.big.size()},
                                                              {"empty.txt", FtpFileType::File, 0},
                                                              {kNonAsciiName, FtpFileType::File, kNonAsciiContent.size()},
                                                              {"sub", FtpFileType::Folder, kNoSize}}));
    // Six bytes: "inner\n".
    EXPECT_EQ(entriesOf(client.list("sub")), (std::vector<Entry>{{"inner.txt", FtpFileType::File, 6}}));
    client.close();
  }
}

TEST(RealServer, RetrievesByteIdenticalFilesAndFailsForAMissingOne) {
  const RemoteTree tree;
  for (const ServerCase& c : kServers) {
    SCOPED_TRACE(c.name);
    const FtpServer server(c.kind, tree.root.path());
    const TempFolder local("ftp-real-get-");
    // The local name differs from the remote one and is itself non-ASCII, so the target path is
    // used as given, apart from the remote name.
    const std::string nonAsciiLocal = "\xC3\xA4rger \xE6\x97\xA5\xE6\x9C\xAC.txt";
    FtpClient client;
    logIn(client, server, c);
    client.retrieve("big.bin", local.path() + "big.bin");
    client.retrieve("empty.txt", local.path() + "empty.txt");
    std::string missingFailure = "(no failure)";
    // The failure is caught here rather than asserted at once, so its text can be compared after
    // close and the later retrievals still run on the same session.
    try {
      client.retrieve("missing.txt", local.path() + "missing.txt");
    } catch (const FtpError& failure) {
      missingFailure = failure.message();
    }
    // Retrieving after the failed RETR checks that the session stayed in step.
    client.retrieve("sub/inner.txt", local.path() + "inner.txt");
    client.retrieve(kNonAsciiName, local.path() + nonAsciiLocal);
    client.close();
    EXPECT_EQ(missingFailure, c.missingFileText);
    EXPECT_TRUE(local.readFile("big.bin") == tree.big) << "big.bin differs";
    EXPECT_EQ(local.readFile("empty.txt"), "");
    EXPECT_EQ(local.readFile("inner.txt"), "inner\n");
    EXPECT_EQ(local.readFile(nonAsciiLocal), kNonAsciiContent);
    // Exactly these four names: the failed retrieval made no file, and no part file is left
    // behind.
    EXPECT_EQ(local.names(), (std::vector<std::string>{"big.bin", "empty.txt", "inner.txt", nonAsciiLocal}));
  }
}

}  // namespace
