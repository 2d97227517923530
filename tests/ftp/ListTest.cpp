#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TestSession.h"
#include "platform/ftp/FtpClient.h"

namespace {

using namespace ftptest;
using platform::ftp::FtpClient;
using platform::ftp::FtpFileInfo;
using platform::ftp::FtpFileType;
using platform::ftp::kNoSize;
using Lines = std::vector<std::string>;

struct Entry {
  std::string name;
  FtpFileType type;
  std::uint64_t size;

  bool operator==(const Entry&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{" << e.name << ", type " << static_cast<int>(e.type) << ", size " << e.size << "}";
  }
};

std::vector<Entry> entriesOf(const std::vector<FtpFileInfo>& listing) {
  std::vector<Entry> entries;
  for (const FtpFileInfo& info : listing) entries.push_back({info.name, info.type, info.size});
  return entries;
}

// The command line of a listing, as the client must send it.
std::string listingLine(const std::string& command, const std::string& folder) {
  return folder.empty() ? command : command + " " + folder;
}

// The server's side of a listing transfer that goes as planned.
void sendListing(ScriptedSession& s, const std::string& line, std::string_view data) {
  offerPassive(s);
  s.expect(line);
  s.acceptData();
  s.reply("150 Here comes the listing");
  s.sendData(data);
  s.closeData();
  s.reply("226 Done");
}

Lines sessionCommands(const Lines& listingCommands) {
  Lines commands{"USER anna\r\n", "PASS secret\r\n"};
  for (const std::string& command : listingCommands) commands.push_back(command + "\r\n");
  commands.push_back("QUIT\r\n");
  return commands;
}

TEST(List, MlsdEntriesComeInTheServersOrderWithTheirNamesAsListed) {
  // Far more than one block of data, so that lines straddle the blocks.
  std::string data = "type=cdir;modify=20250131091500; .\r\ntype=pdir; ..\r\n\r\ntype=dir;size=4096; sub\r\n";
  std::vector<Entry> expected = {{".", FtpFileType::CurrentFolder, kNoSize},
                                 {"..", FtpFileType::ParentFolder, kNoSize},
                                 {"sub", FtpFileType::Folder, 4096}};
  for (std::uint64_t i = 0; i < 3000; ++i) {
    const std::string name = "file " + std::to_string(i) + ".txt";
    data += "type=file;size=" + std::to_string(i * 7) + ";modify=20250131091500;perm=r; " + name + "\r\n";
    expected.push_back({name, FtpFileType::File, i * 7});
  }
  data += "type=file;size=1; last line without line end";
  expected.push_back({"last line without line end", FtpFileType::File, 1});
  for (const std::string folder : {"", "pub/sub dir"}) {
    ScriptedFtpServer server([&](ScriptedSession& s) {
      acceptLogIn(s);
      sendListing(s, listingLine("MLSD", folder), data);
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    const std::vector<FtpFileInfo> listing = client.list(folder);
    client.close();
    EXPECT_EQ(entriesOf(listing), expected) << "folder [" << folder << "]";
    const ScriptResult result = server.finish();
    EXPECT_EQ(result.failure, "") << "folder [" << folder << "]";
    EXPECT_EQ(result.commands, sessionCommands({"PASV", listingLine("MLSD", folder)})) << "folder [" << folder << "]";
  }
}

// Whenever MLSD does not give a listing it can read, the client lists again
// with LIST, and only what LIST gives reaches the caller.
TEST(List, FallsBackToListAndGivesOnlyItsEntries) {
  struct Case {
    const char* name;
    std::string folder;
    std::function<void(ScriptedSession&, const std::string& mlsdLine)> mlsd;
    Lines commands;  // of the whole listing
  };
  const auto refuseMlsd = [](ScriptedSession& s, const std::string& line) {
    offerPassive(s);
    s.expect(line);
    s.acceptData();
    s.reply("500 Unknown command.");
    s.awaitDataClosed();
  };
  const Case cases[] = {
      {"MLSD refused", "", refuseMlsd, {"PASV", "MLSD", "PASV", "LIST"}},
      {"MLSD refused, with a folder", "pub/sub dir", refuseMlsd,
       {"PASV", "MLSD pub/sub dir", "PASV", "LIST pub/sub dir"}},
      // A server built on ls reads an argument that begins with "-" as its
      // options and lists the current folder instead; "./" keeps it a path.
      {"a folder that begins with a dash", "-x", refuseMlsd, {"PASV", "MLSD ./-x", "PASV", "LIST ./-x"}},
      {"below such a folder", "-x/sub", refuseMlsd, {"PASV", "MLSD ./-x/sub", "PASV", "LIST ./-x/sub"}},
      {"a dash further in", "a/-b", refuseMlsd, {"PASV", "MLSD a/-b", "PASV", "LIST a/-b"}},
      {"PASV refused for MLSD", "",
       [](ScriptedSession& s, const std::string&) {
         s.expect("PASV");
         s.reply("502 No passive mode today");
       },
       {"PASV", "PASV", "LIST"}},
      {"PASV for MLSD without address", "",
       [](ScriptedSession& s, const std::string&) {
         s.expect("PASV");
         s.reply("227 Entering Passive Mode");
       },
       {"PASV", "PASV", "LIST"}},
      {"an unreadable MLSD line amid readable ones", "sub",
       [](ScriptedSession& s, const std::string& line) {
         sendListing(s, line, "type=file;size=1; mlsd-a\r\nunreadable\r\ntype=file;size=2; mlsd-b\r\n");
       },
       {"PASV", "MLSD sub", "PASV", "LIST sub"}},
      {"an unreadable last MLSD line without line end", "",
       [](ScriptedSession& s, const std::string& line) {
         sendListing(s, line, "type=file;size=1; mlsd-a\r\ntype=file;size=2;mlsd-b");
       },
       {"PASV", "MLSD", "PASV", "LIST"}},
  };
  // A Windows server's listing; lines that fit no form are dropped.
  const std::string dosListing =
      "01-31-08  09:15PM       <DIR>          sub folder\r\n"
      "\r\n"
      "01-31-08  09:16AM                 1234 a b.txt\r\n"
      "Total of 3 entries\r\n"
      "02-01-08  10:00AM                    0 empty.txt\r\n";
  const std::vector<Entry> expected = {{"sub folder", FtpFileType::Folder, kNoSize},
                                       {"a b.txt", FtpFileType::File, 1234},
                                       {"empty.txt", FtpFileType::File, 0}};
  for (const Case& c : cases) {
    // The lines as the client must send them: the second command is MLSD
    // where it is sent, the last the LIST.
    ScriptedFtpServer server([&](ScriptedSession& s) {
      acceptLogIn(s);
      c.mlsd(s, c.commands[1]);
      sendListing(s, c.commands.back(), dosListing);
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    std::vector<Entry> entries;
    const Failure failure = failureOf([&] { entries = entriesOf(client.list(c.folder)); });
    client.close();
    EXPECT_EQ(failure.message, "(no failure)") << c.name;
    EXPECT_EQ(entries, expected) << c.name;
    const ScriptResult result = server.finish();
    EXPECT_EQ(result.failure, "") << c.name;
    EXPECT_EQ(result.commands, sessionCommands(c.commands)) << c.name;
  }
}

// The entries that the caller does not keep are dropped as they are read and
// count for nothing; a listing that keeps more than a million fails, and the
// session stays in step. The MLSD entries kept before an unreadable line go
// with the rest of that listing.
TEST(List, KeepsWhatTheFilterTakesUpToAMillionEntries) {
  const std::string file = "type=file;size=1; f\r\n";
  const std::string folder = "type=dir; d\r\n";
  const auto repeated = [](const std::string& line, size_t count) {
    std::string data;
    data.reserve(line.size() * count);
    for (size_t i = 0; i < count; ++i) data += line;
    return data;
  };
  struct Case {
    const char* name;
    std::string mlsd;  // empty: MLSD is refused
    std::string list;
    std::string failure;
    size_t kept;
  };
  const Case cases[] = {
      {"a million kept among more", repeated(folder, 300'000) + repeated(file, 1'000'000) + folder, "",
       "(no failure)", 1'000'000},
      {"one more", repeated(file, 1'000'001), "", "CLIENT: A listing holds more than 1000000 entries", 0},
      {"MLSD entries dropped with their listing", repeated(file, 600'000) + "unreadable\r\n",
       repeated("-rw-r--r-- 1 owner group 1 Jan 31 09:15 f\r\n", 600'000), "(no failure)", 600'000},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      acceptLogIn(s);
      sendListing(s, "MLSD", c.mlsd);
      if (!c.list.empty()) sendListing(s, "LIST", c.list);
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    std::vector<FtpFileInfo> entries;
    const Failure failure = failureOf([&] {
      entries = client.list("", [](const FtpFileInfo& entry) { return entry.type == FtpFileType::File; });
    });
    client.close();
    EXPECT_EQ(failure.message, c.failure) << c.name;
    EXPECT_EQ(entries.size(), c.kept) << c.name;
    EXPECT_TRUE(std::ranges::all_of(entries, [](const FtpFileInfo& entry) {
      return entry.name == "f" && entry.type == FtpFileType::File && entry.size == 1;
    })) << c.name;
    EXPECT_EQ(server.finish().failure, "") << c.name;
  }
}

// These failures end the listing with their text, without a LIST, and the
// session stays in step.
TEST(List, OtherFailuresEndTheListing) {
  struct Case {
    const char* name;
    std::function<void(ScriptedSession&)> listing;
    std::string failure;
    Lines commands;
  };
  const auto startMlsd = [](ScriptedSession& s) {
    offerPassive(s);
    s.expect("MLSD");
    s.acceptData();
    s.reply("150 Here comes the listing");
  };
  const Case cases[] = {
      {"data stalls",
       [&](ScriptedSession& s) {
         startMlsd(s);
         s.sendData("type=file;size=1; a\r\n");
         s.awaitDataClosed();
         s.reply("426 Transfer aborted");
       },
       "CLIENT: Timeout when reading data", {"PASV", "MLSD"}},
      {"bad final reply",
       [&](ScriptedSession& s) {
         startMlsd(s);
         s.sendData("type=file;size=1; a\r\n");
         s.closeData();
         s.reply("451 Local error in processing");
       },
       "Bad finish", {"PASV", "MLSD"}},
      {"a line without end",
       [&](ScriptedSession& s) {
         startMlsd(s);
         // One byte more than a line may hold, its line-end carriage return counted.
         s.sendData(std::string(64 * 1024 + 2, 'x'));
         s.awaitDataClosed();
         s.reply("426 Transfer aborted");
       },
       "CLIENT: A listing line is longer than 65536 bytes", {"PASV", "MLSD"}},
      {"LIST refused after MLSD",
       [](ScriptedSession& s) {
         s.expect("PASV");
         s.reply("502 No passive mode for MLSD");
         offerPassive(s);
         s.expect("LIST");
         s.acceptData();
         s.reply("550 No such folder");
         s.awaitDataClosed();
       },
       "No such folder", {"PASV", "PASV", "LIST"}},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      acceptLogIn(s);
      c.listing(s);
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    const auto start = std::chrono::steady_clock::now();
    const Failure failure = failureOf([&] { client.list(""); });
    EXPECT_LT(elapsedSince(start), 2500ms) << c.name;
    client.close();
    EXPECT_EQ(failure.message, c.failure) << c.name;
    const ScriptResult result = server.finish();
    EXPECT_EQ(result.failure, "") << c.name;
    EXPECT_EQ(result.commands, sessionCommands(c.commands)) << c.name;
  }
}

// A server that lists without end must not exhaust memory: past 128 MiB the
// listing fails, though every line is short (here lines a LIST reader skips).
TEST(List, AListingWithoutEndFails) {
  constexpr size_t kLimit = 128 * 1024 * 1024;
  ScriptedFtpServer server([&](ScriptedSession& s) {
    acceptLogIn(s);
    s.expect("PASV");
    s.reply("502 No passive mode for MLSD");
    offerPassive(s);
    s.expect("LIST");
    s.acceptData();
    s.reply("150 Here comes the listing");
    const std::string chunk(1024 * 1024, '\n');
    for (size_t sent = 0; sent < kLimit; sent += chunk.size()) s.sendData(chunk);
    s.sendData("\n");
    s.awaitDataClosed();
    s.reply("426 Transfer aborted");
    acceptQuit(s);
  });
  FtpClient client;
  logIn(client, server);
  const Failure failure = failureOf([&] { client.list(""); });
  client.close();
  EXPECT_EQ(failure.message, "CLIENT: A listing is longer than 134217728 bytes");
  EXPECT_EQ(server.finish().failure, "");
}

}  // namespace
