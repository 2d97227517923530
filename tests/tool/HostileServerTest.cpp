// The tool against a scripted FTP server that does what real servers will
// not do on demand: hang up, stall, refuse, send odd listings and names,
// lead into itself, never end a line, or name another host for data.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/ScriptedFtpServer.h"
#include "tests/tool/ToolRuns.h"

namespace {

using namespace std::chrono_literals;
using ftptest::acceptQuit;
using ftptest::offerPassive;
using ftptest::ScriptedFtpServer;
using ftptest::ScriptedSession;
using ftptest::ScriptResult;
using testsupport::BoxSeen;
using testsupport::RunResult;
using testsupport::TempFolder;
using testsupport::ToolFolder;
using tooltest::lines;
using tooltest::LogRecord;
using tooltest::logRecords;
using Lines = std::vector<std::string>;
using Script = std::function<void(ScriptedSession&)>;

const Lines kOpeningLines = {"Connecting 127.0.0.1 ...", "Connected to 127.0.0.1", "cd /pub"};
const Lines kOpeningCommands = {"USER anna", "PASS secret", "CWD /pub"};

template <typename T>
std::vector<T> concat(std::vector<T> first, const std::vector<T>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The server's side of the tool's log-in and change to /pub.
void openSession(ScriptedSession& s) {
  s.logIn("anna", "secret");
  s.expect("CWD /pub");
  s.reply("250 Folder changed");
}

// One listing: PASV, the command, the data, the final reply.
void serveListing(ScriptedSession& s, std::string_view command, std::string_view data,
                  std::string_view passiveAddress = "127.0.0.1") {
  offerPassive(s, passiveAddress);
  s.expect(command);
  s.reply("150 Here comes the listing");
  s.acceptData();
  s.sendData(data);
  s.closeData();
  s.reply("226 Listing sent");
}

// TYPE I, PASV and RETR, up to the open data connection.
void startRetrieval(ScriptedSession& s, std::string_view name, std::string_view passiveAddress = "127.0.0.1") {
  s.expect("TYPE I");
  s.reply("200 Binary it is");
  offerPassive(s, passiveAddress);
  s.expect("RETR " + std::string(name));
  s.reply("150 Here comes the file");
  s.acceptData();
}

void serveFile(ScriptedSession& s, std::string_view name, std::string_view bytes,
               std::string_view passiveAddress = "127.0.0.1") {
  startRetrieval(s, name, passiveAddress);
  s.sendData(bytes);
  s.closeData();
  s.reply("226 File sent");
}

// The commands the server received, each with its CR LF, as one text.
std::string received(const ScriptResult& result) {
  std::string joined;
  for (const std::string& command : result.commands) joined += command;
  return joined;
}

// The tool in a folder of its own, mirroring /pub into the folder "local" of
// another temporary folder, so that anything written beside it shows.
class Mirror {
 public:
  Mirror() { outer_.makeFolder("local"); }

  RunResult run(const ScriptedFtpServer& server, const Lines& more = {}, std::chrono::milliseconds limit = 20s) const {
    const Lines arguments = {"--host=127.0.0.1", "--port=" + std::to_string(server.port()),
                             "--username=anna",  "--password=secret",
                             "--remote=/pub",    "--local=" + local()};
    return tool_.run(concat(arguments, more), limit);
  }
  std::string local() const { return outer_.path() + "local\\"; }
  std::optional<std::string> localFile(std::string_view name) const {
    return outer_.readFile("local\\" + std::string(name));
  }
  void writeLocalFile(std::string_view name, std::string_view bytes) const {
    outer_.writeFile("local\\" + std::string(name), bytes);
  }
  Lines localNames() const { return outer_.names("local"); }
  const TempFolder& outer() const { return outer_; }
  const ToolFolder& tool() const { return tool_; }

  // The settings dump of a run of this mirror, without the console's line end.
  std::string dump(std::uint16_t port, const std::string& timeout, bool recurse) const {
    return "host: '127.0.0.1'\nport: '" + std::to_string(port) +
           "' \nusername: 'anna'\npassword: '********'\nremotePath: '/pub'\nlocalPath: '" + local() +
           "'\npassive: 'true'\ntimeout: '" + timeout + "'\nrecurse: '" + (recurse ? "true" : "false") +
           "'        \ninclude: '[]'\nexclude: '[]'\ntest: 'false'\n";
  }

 private:
  TempFolder outer_{"mirror-"};
  ToolFolder tool_{testsupport::tollbrookExePath()};
};

// Whatever the server answers to QUIT, the session is over; only a failure
// to hear any answer fails the run, reported after the exit sequence.
TEST(HostileServer, QuitEndsTheSessionWhateverTheAnswer) {
  struct Case {
    const char* name;
    Script answer;
    std::string failure;  // empty: the run ends as it would anyway
  };
  const Case cases[] = {
      {"221",
       [](ScriptedSession& s) {
         s.reply("221 Goodbye");
         s.awaitClosed();
       },
       ""},
      {"rejected",
       [](ScriptedSession& s) {
         s.reply("500 no");
         s.awaitClosed();
       },
       ""},
      {"no code",
       [](ScriptedSession& s) {
         s.reply("Goodbye");
         s.awaitClosed();
       },
       "CLIENT: Malformed reply"},
      {"hung up without a word", [](ScriptedSession&) {}, "CLIENT: Connection closed by the server"},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      openSession(s);
      serveListing(s, "MLSD", "type=file;size=5; a.txt\r\n");
      serveFile(s, "a.txt", "alpha");
      s.expect("QUIT");
      c.answer(s);
    });
    const Mirror mirror;
    const RunResult run = mirror.run(server);
    const std::string saved = "1 files saved to " + mirror.local();
    Lines output = concat(kOpeningLines, {"Found: a.txt", "Downloading a.txt ...", saved});
    std::vector<LogRecord> records = {{"Info", saved}};
    std::vector<BoxSeen> boxes;
    if (!c.failure.empty()) {
      output = concat(output, {"error on Tollbrook: " + c.failure, c.failure});
      records = concat(records, {{"Error", "error on Tollbrook: " + c.failure}, {"Error", c.failure}});
      boxes = {{"main Error", c.failure}};
    }
    EXPECT_EQ(run.output, lines(output)) << c.name;
    EXPECT_EQ(logRecords(mirror.tool()), records) << c.name;
    EXPECT_EQ(run.boxes, boxes) << c.name;
    EXPECT_EQ(run.exitCode, 0u) << c.name;
    EXPECT_TRUE(mirror.tool().readFile("Home.url").has_value()) << c.name;
    EXPECT_EQ(mirror.localFile("a.txt"), "alpha") << c.name;
    const ScriptResult result = server.finish();
    EXPECT_EQ(result.failure, "") << c.name;
    EXPECT_EQ(received(result),
              lines(concat(kOpeningCommands, {"PASV", "MLSD", "TYPE I", "PASV", "RETR a.txt", "QUIT"})))
        << c.name;
  }
}

TEST(HostileServer, AnInvalidOptionContactsNoServer) {
  ScriptedFtpServer server([](ScriptedSession&) {});
  const Mirror mirror;
  const RunResult run = mirror.run(server, {"--size=x12a"});
  EXPECT_EQ(run.output, "Invalid size value: x12a\r\n");
  EXPECT_EQ(run.boxes, (std::vector<BoxSeen>{{"Arguments parse error", "Invalid size value: x12a"}}));
  const ScriptResult result = server.finish();
  EXPECT_EQ(result.failure, "no control connection came");
  EXPECT_TRUE(result.commands.empty());
}

TEST(HostileServer, TimeOutZeroFailsTheFirstListingAtOnce) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    openSession(s);
    offerPassive(s);
    s.expect("MLSD");
    s.reply("150 Here comes the listing");
    s.acceptData();
    s.awaitDataClosed();
    s.reply("426 Transfer aborted");
    acceptQuit(s);
  });
  const Mirror mirror;
  const RunResult run = mirror.run(server, {"--timeout=0"});
  const std::string caught = "Download catch CLIENT: Timeout when reading data, remotePath /pub";
  EXPECT_EQ(run.output,
            lines(concat(kOpeningLines, {caught, mirror.dump(server.port(), "0", false), "download failed: /pub"})));
  EXPECT_EQ(logRecords(mirror.tool()), (std::vector<LogRecord>{{"Error", caught}, {"Error", "download failed: /pub"}}));
  EXPECT_TRUE(run.boxes.empty());
  const ScriptResult result = server.finish();
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(received(result), lines(concat(kOpeningCommands, {"PASV", "MLSD", "QUIT"})));
}

TEST(HostileServer, AFailedSubFolderListingEndsTheRunBeforeAnyTransfer) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    openSession(s);
    serveListing(s, "MLSD", "type=file;size=5; a.txt\r\ntype=dir; sub\r\n");
    offerPassive(s);
    s.expect("MLSD sub");
    s.reply("451 Cannot list");
    offerPassive(s);
    s.expect("LIST sub");
    s.reply("451 Cannot list");
    acceptQuit(s);
  });
  const Mirror mirror;
  const RunResult run = mirror.run(server, {"--recurse=true", "--timeout=1"});
  const std::string caught = "Download catch Cannot list, remotePath /pub";
  EXPECT_EQ(run.output, lines(concat(kOpeningLines, {"Found: a.txt", caught, mirror.dump(server.port(), "1", true),
                                                     "download failed: /pub"})));
  EXPECT_EQ(logRecords(mirror.tool()), (std::vector<LogRecord>{{"Error", caught}, {"Error", "download failed: /pub"}}));
  EXPECT_TRUE(mirror.localNames().empty());
  const ScriptResult result = server.finish();
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(received(result),
            lines(concat(kOpeningCommands, {"PASV", "MLSD", "PASV", "MLSD sub", "PASV", "LIST sub", "QUIT"})));
}

TEST(HostileServer, RefusedMlsdFallsBackToADosFormList) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    openSession(s);
    for (const std::string folder : {"", "sub"}) {
      const std::string argument = folder.empty() ? "" : " " + folder;
      offerPassive(s);
      s.expect("MLSD" + argument);
      s.reply("500 Unknown command.");
      serveListing(s, "LIST" + argument,
                   folder.empty() ? "01-31-08  09:15PM       <DIR>          sub\r\n"
                                    "01-31-08  09:15PM                    5 a.txt\r\n"
                                  : "02-29-24  11:59AM                    4 b.txt\r\n");
    }
    serveFile(s, "sub/b.txt", "beta");
    serveFile(s, "a.txt", "alpha");
    acceptQuit(s);
  });
  const Mirror mirror;
  const RunResult run = mirror.run(server, {"--recurse=true", "--timeout=1"});
  EXPECT_EQ(run.output, lines(concat(kOpeningLines, {"Found: sub/b.txt", "Found: a.txt", "Downloading sub/b.txt ...",
                                                     "Downloading a.txt ...", "2 files saved to " + mirror.local()})));
  EXPECT_EQ(mirror.localFile("sub\\b.txt"), "beta");
  EXPECT_EQ(mirror.localFile("a.txt"), "alpha");
  const ScriptResult result = server.finish();
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(received(result), lines(concat(kOpeningCommands, {"PASV", "MLSD", "PASV", "LIST", "PASV", "MLSD sub",
                                                              "PASV", "LIST sub", "TYPE I", "PASV", "RETR sub/b.txt",
                                                              "TYPE I", "PASV", "RETR a.txt", "QUIT"})));
}

TEST(HostileServer, AnUnreadableMlsdLineMakesListTheOnlyListing) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    openSession(s);
    serveListing(s, "MLSD", "type=file;size=5; a.txt\r\nunreadable\r\ntype=file;size=5; b.txt\r\n");
    serveListing(s, "LIST", "-rw-r--r-- 1 owner group 5 Jan 31 09:15 c.txt\r\n");
    serveFile(s, "c.txt", "gamma");
    acceptQuit(s);
  });
  const Mirror mirror;
  const RunResult run = mirror.run(server, {"--timeout=1"});
  EXPECT_EQ(run.output, lines(concat(kOpeningLines,
                                     {"Found: c.txt", "Downloading c.txt ...", "1 files saved to " + mirror.local()})));
  EXPECT_EQ(mirror.localNames(), Lines{"c.txt"});
  const ScriptResult result = server.finish();
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(received(result),
            lines(concat(kOpeningCommands, {"PASV", "MLSD", "PASV", "LIST", "TYPE I", "PASV", "RETR c.txt", "QUIT"})));
}

// Folders among them would be walked into, were they not refused.
TEST(HostileServer, UnsafeNamesAreNamedAndPassedOver) {
  const struct {
    const char* type;
    std::string name;
    std::string shown;
  } unsafe[] = {
      {"dir", ".", "."},
      {"dir", "..", ".."},
      {"file", "a/b.txt", "a/b.txt"},
      {"dir", "../up", "../up"},
      {"file", "..\\evil.txt", "..\\evil.txt"},
      {"file", "c:evil.txt", "c:evil.txt"},
      {"file", "bell\x07.txt", "bell\\x07.txt"},
      {"file", "tab\there", "tab\\x09here"},
      {"file", "cr\rRETR x", "cr\\x0DRETR x"},
      {"file", "unit\x1F", "unit\\x1F"},
      {"file", "del\x7F.txt", "del\\x7F.txt"},
      {"file", "trail.", "trail."},
      {"file", "blank ", "blank "},
      {"dir", "CON", "CON"},
      {"file", "prn.txt", "prn.txt"},
      {"file", "Aux.tar.gz", "Aux.tar.gz"},
      {"file", "nul", "nul"},
      {"file", "COM1", "COM1"},
      {"file", "lpt9.log", "lpt9.log"},
      {"file", "nul .txt", "nul .txt"},
      {"file", "\xE9t\xE9.txt", "\\xE9t\\xE9.txt"},
      {"dir", "CONIN$", "CONIN$"},
  };
  std::string listing = "type=file;size=2; ok.txt\r\n";
  Lines output = kOpeningLines;
  for (const auto& entry : unsafe) {
    listing += std::string("type=") + entry.type + "; " + entry.name + "\r\n";
    output.push_back("Unsafe name, ignored: " + entry.shown);
  }
  ScriptedFtpServer server([&listing](ScriptedSession& s) {
    openSession(s);
    serveListing(s, "MLSD", listing);
    serveFile(s, "ok.txt", "ok");
    acceptQuit(s);
  });
  const Mirror mirror;
  const RunResult run = mirror.run(server, {"--recurse=true", "--timeout=1"});
  output.insert(output.begin() + kOpeningLines.size(), "Found: ok.txt");
  EXPECT_EQ(run.output, lines(concat(output, {"Downloading ok.txt ...", "1 files saved to " + mirror.local()})));
  EXPECT_EQ(mirror.localNames(), Lines{"ok.txt"});
  EXPECT_EQ(mirror.outer().names(), Lines{"local"});
  const ScriptResult result = server.finish();
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(received(result),
            lines(concat(kOpeningCommands, {"PASV", "MLSD", "TYPE I", "PASV", "RETR ok.txt", "QUIT"})));
}

// A file that the filters reject is passed over without a word, whatever its
// name; folders are not filtered, so an unsafe one is still named.
TEST(HostileServer, TheFiltersComeBeforeTheNameIsJudged) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    openSession(s);
    serveListing(s, "MLSD",
                 "type=file;size=2; ok.txt\r\ntype=file;size=2; CON\r\ntype=file;size=2; nul.txt\r\n"
                 "type=file;size=2; big.txt\r\ntype=dir; AUX\r\ntype=file;size=2; trail.\r\n");
    serveFile(s, "ok.txt", "ok");
    acceptQuit(s);
  });
  const Mirror mirror;
  const RunResult run = mirror.run(server, {"--recurse=true", "--include=*.txt", "--exclude=big*", "--timeout=1"});
  EXPECT_EQ(run.output, lines(concat(kOpeningLines, {"Found: ok.txt", "Unsafe name, ignored: nul.txt",
                                                     "Unsafe name, ignored: AUX", "Downloading ok.txt ...",
                                                     "1 files saved to " + mirror.local()})));
  EXPECT_EQ(server.finish().failure, "");
}

// Legal names that hold a C1 control, a line separator, a directional mark
// or override are mirrored under their own names, but shown only escaped:
// the override would show the first as "evilexe.txt".
TEST(HostileServer, NamesAreMirroredAsTheyAreButShownEscaped) {
  const std::string evil = "evil\xE2\x80\xAEtxt.exe";
  const std::string next = "next\xC2\x85line.txt";
  const std::string marks = "left\xE2\x80\x8Fright\xD8\x9C" "end\xE2\x80\xA8line.txt";
  const std::string shownMarks = "left\\u{200F}right\\u{061C}end\\u{2028}line.txt";
  ScriptedFtpServer server([&](ScriptedSession& s) {
    openSession(s);
    serveListing(s, "MLSD",
                 "type=file;size=4; " + evil + "\r\ntype=file;size=4; " + next + "\r\ntype=file;size=1; esc\x1B[2J\r\n" +
                     "type=file;size=5; " + marks + "\r\n");
    serveFile(s, evil, "evil");
    serveFile(s, next, "next");
    serveFile(s, marks, "marks");
    acceptQuit(s);
  });
  const Mirror mirror;
  const RunResult run = mirror.run(server, {"--timeout=1"});
  const std::string saved = "3 files saved to " + mirror.local();
  EXPECT_EQ(run.output,
            lines(concat(kOpeningLines, {"Found: evil\\u{202E}txt.exe", "Found: next\\u{0085}line.txt",
                                         "Unsafe name, ignored: esc\\x1B[2J", "Found: " + shownMarks,
                                         "Downloading evil\\u{202E}txt.exe ...", "Downloading next\\u{0085}line.txt ...",
                                         "Downloading " + shownMarks + " ...", saved})));
  EXPECT_EQ(logRecords(mirror.tool()), (std::vector<LogRecord>{{"Info", saved}}));
  EXPECT_EQ(mirror.localNames(), (Lines{evil, marks, next}));
  EXPECT_EQ(mirror.localFile(evil), "evil");
  EXPECT_EQ(mirror.localFile(next), "next");
  EXPECT_EQ(mirror.localFile(marks), "marks");
  const ScriptResult result = server.finish();
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(received(result),
            lines(concat(kOpeningCommands, {"PASV", "MLSD", "TYPE I", "PASV", "RETR " + evil, "TYPE I", "PASV",
                                            "RETR " + next, "TYPE I", "PASV", "RETR " + marks, "QUIT"})));
}

// A reply may hold a line that reads as a log record, escape sequences, C1
// controls, a directional override, a line separator and a NUL byte. The
// console and the log show all of it, escaped, and the log keeps one record
// per line.
TEST(HostileServer, ReplyTextsAreShownEscaped) {
  const std::string forged = "2026-01-02 03:04:05,006 Info   Tollbrook - 9 files saved to C:\\";
  ScriptedFtpServer server([&forged](ScriptedSession& s) {
    openSession(s);
    offerPassive(s);
    s.expect("MLSD");
    s.reply("500 Unknown command.");
    offerPassive(s);
    s.expect("LIST");
    s.send("451-Cannot list\r\n" + forged + "\r\n451 \x1B[31mred\x1B[0m \xC2\x9B" "2J \xE2\x80\xAE" "evil" +
           std::string("\0end", 4) + "\xE2\x80\xA8" + forged + "\r\n");
    acceptQuit(s);
  });
  const Mirror mirror;
  const RunResult run = mirror.run(server, {"--timeout=1"});
  const std::string caught = "Download catch Cannot list\\x0A" + forged +
                             "\\x0A\\x1B[31mred\\x1B[0m \\u{009B}2J \\u{202E}evil\\x00end\\u{2028}" + forged +
                             ", remotePath /pub";
  EXPECT_EQ(run.output,
            lines(concat(kOpeningLines, {caught, mirror.dump(server.port(), "1", false), "download failed: /pub"})));
  EXPECT_EQ(logRecords(mirror.tool()), (std::vector<LogRecord>{{"Error", caught}, {"Error", "download failed: /pub"}}));
  EXPECT_TRUE(run.boxes.empty());
  const ScriptResult result = server.finish();
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(received(result), lines(concat(kOpeningCommands, {"PASV", "MLSD", "PASV", "LIST", "QUIT"})));
}

// Without recursion no sub-folder is listed, and an unsafe one is passed over
// without a word. Passive false changes nothing on the wire. A file whose
// listing gives no size never counts as the same size as its local copy.
TEST(HostileServer, FlatRunWithoutSizesAndPassiveFalse) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    openSession(s);
    serveListing(s, "MLSD", "type=file; a.txt\r\ntype=dir; sub\r\ntype=dir; CON\r\n");
    serveFile(s, "a.txt", "new");
    acceptQuit(s);
  });
  const Mirror mirror;
  mirror.writeLocalFile("a.txt", "old");
  const RunResult run = mirror.run(server, {"--passive=false", "--timeout=1"});
  EXPECT_EQ(run.output, lines(concat(kOpeningLines, {"Found: a.txt", "Downloading a.txt ...",
                                                     "1 files saved to " + mirror.local()})));
  EXPECT_EQ(mirror.localFile("a.txt"), "new");
  const ScriptResult result = server.finish();
  EXPECT_EQ(result.failure, "");
  EXPECT_EQ(received(result),
            lines(concat(kOpeningCommands, {"PASV", "MLSD", "TYPE I", "PASV", "RETR a.txt", "QUIT"})));
}

// A name listed twice reaches the same local file: the second time it is the
// file just saved, of the same size.
TEST(HostileServer, AFileListedTwiceIsFetchedOnce) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    openSession(s);
    serveListing(s, "MLSD", "type=file;size=5; a.txt\r\ntype=file;size=5; A.TXT\r\n");
    serveFile(s, "a.txt", "alpha");
    acceptQuit(s);
  });
  const Mirror mirror;
  const RunResult run = mirror.run(server, {"--timeout=1"});
  EXPECT_EQ(run.output, lines(concat(kOpeningLines, {"Found: a.txt", "Found: A.TXT", "Downloading a.txt ...",
                                                     "Same size, ignored: A.TXT", "1 files saved to " + mirror.local()})));
  EXPECT_EQ(mirror.localNames(), Lines{"a.txt"});
  EXPECT_EQ(server.finish().failure, "");
}

// A broken transfer fails that file only, and the copy from an earlier run
// stays as it was; the next file still comes. A file that grew since it was
// listed (b.txt) is whole.
TEST(HostileServer, ACutTransferKeepsTheOldCopy) {
  struct Case {
    const char* name;
    Script cut;
    std::string failure;
  };
  const Case cases[] = {
      {"closed early",
       [](ScriptedSession& s) {
         s.closeData();
         s.reply("426 Connection closed; transfer aborted.");
       },
       "Bad finish"},
      {"stalled past the time-out",
       [](ScriptedSession& s) {
         s.awaitDataClosed();
         s.reply("426 Connection closed; transfer aborted.");
       },
       "CLIENT: Timeout when reading data"},
      {"confirmed though short",
       [](ScriptedSession& s) {
         s.closeData();
         s.reply("226 File sent");
       },
       "CLIENT: Transfer cut short, 4000 of 10000 bytes arrived"},
  };
  const std::string old = "old copy";
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      openSession(s);
      serveListing(s, "MLSD", "type=file;size=10000; a.txt\r\ntype=file;size=2; b.txt\r\n");
      startRetrieval(s, "a.txt");
      s.sendData(std::string(4000, 'n'));
      c.cut(s);
      serveFile(s, "b.txt", "new");
      acceptQuit(s);
    });
    const Mirror mirror;
    mirror.writeLocalFile("a.txt", old);
    const RunResult run = mirror.run(server, {"--timeout=1"});
    EXPECT_EQ(run.output, lines(concat(kOpeningLines, {"Found: a.txt", "Found: b.txt", "Downloading a.txt ...",
                                                       "Download a.txt failed: " + c.failure, "Downloading b.txt ...",
                                                       "1 files saved to " + mirror.local()})))
        << c.name;
    EXPECT_EQ(mirror.localFile("a.txt"), old) << c.name;
    EXPECT_EQ(mirror.localFile("b.txt"), "new") << c.name;
    EXPECT_EQ(mirror.localNames(), (Lines{"a.txt", "b.txt"})) << c.name;
    const ScriptResult result = server.finish();
    EXPECT_EQ(result.failure, "") << c.name;
  }
}

// Process ids are easy to guess, so a server can list the very names that a
// run would give its part folder: ".part-<id>-1" first of all. The part
// folder takes none of the names that the run writes in the local folder; a
// file and a folder named like it are mirrored as any other, and the part
// folder is gone at the end.
TEST(HostileServer, ThePartFolderTakesNoNameTheRunWrites) {
  const Mirror mirror;
  std::string file;
  std::string folder;
  ScriptedFtpServer server([&](ScriptedSession& s) {
    openSession(s);
    const std::string stem = ".part-" + std::to_string(mirror.tool().processId()) + "-";
    file = stem + "1";
    folder = stem + "2";
    serveListing(s, "MLSD", "type=file;size=1; a\r\ntype=file;size=4; " + file + "\r\ntype=dir; " + folder + "\r\n");
    serveListing(s, "MLSD " + folder, "type=file;size=5; inner\r\n");
    serveFile(s, "a", "a");
    serveFile(s, file, "file");
    serveFile(s, folder + "/inner", "inner");
    acceptQuit(s);
  });
  const RunResult run = mirror.run(server, {"--recurse=true", "--timeout=1"});
  EXPECT_EQ(run.output, lines(concat(kOpeningLines, {"Found: a", "Found: " + file, "Found: " + folder + "/inner",
                                                     "Downloading a ...", "Downloading " + file + " ...",
                                                     "Downloading " + folder + "/inner ...",
                                                     "3 files saved to " + mirror.local()})));
  EXPECT_EQ(mirror.localNames(), (Lines{file, folder, "a"}));
  EXPECT_EQ(mirror.localFile(file), "file");
  EXPECT_EQ(mirror.localFile(folder + "\\inner"), "inner");
  EXPECT_EQ(server.finish().failure, "");
}

// Every folder "x" lists a folder "x" again, as a link to itself would.
TEST(HostileServer, AFolderThatHoldsItselfEndsAtTheDepthBound) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    openSession(s);
    // Bounded even if the tool's walk were not.
    for (int listing = 0; listing < 200; ++listing) {
      std::string command = s.nextCommand();
      if (command == "QUIT") {
        s.reply("221 Goodbye");
        s.awaitClosed();
        return;
      }
      if (command != "PASV") throw std::runtime_error("expected PASV or QUIT, got " + command);
      const std::uint16_t port = s.listenForData();
      s.reply("227 Entering Passive Mode (" + ftptest::passiveNumbers("127.0.0.1", port) + ").");
      command = s.nextCommand();
      if (!command.starts_with("MLSD")) throw std::runtime_error("expected MLSD, got " + command);
      s.reply("150 Here comes the listing");
      s.acceptData();
      s.sendData("type=dir; x\r\n");
      s.closeData();
      s.reply("226 Listing sent");
    }
    throw std::runtime_error("the walk went on for 200 listings");
  });
  const Mirror mirror;
  const RunResult run = mirror.run(server, {"--recurse=true", "--timeout=1"});
  std::string deepest = "x";
  for (int depth = 2; depth <= 64; ++depth) deepest += "/x";
  EXPECT_EQ(run.output,
            lines(concat(kOpeningLines, {"Too deep, not entered: " + deepest + "/x",
                                         "No files matched on remote server: /pub", "download failed: /pub"})));
  const ScriptResult result = server.finish();
  EXPECT_EQ(result.failure, "");
  // The first listing is of the remote folder, the last of the folder 64 levels below it.
  Lines listings;
  for (const std::string& command : result.commands) {
    if (command.starts_with("MLSD")) listings.push_back(command);
  }
  EXPECT_EQ(listings.size(), 65u);
  EXPECT_EQ(listings.front(), "MLSD\r\n");
  EXPECT_EQ(listings.back(), "MLSD " + deepest + "\r\n");
  EXPECT_EQ(result.commands.size(), kOpeningCommands.size() + 2 * 65 + 1);
  EXPECT_EQ(result.commands.back(), "QUIT\r\n");
}

// A line without end fails its operation once it passes 64 KiB, long before
// the reply deadline of 25 s.
TEST(HostileServer, AnEndlessLineFailsItsStepPromptly) {
  struct Case {
    const char* name;
    Script script;
    bool listing;  // else the reply to CWD
    Lines commands;
  };
  const Case cases[] = {
      {"reply to CWD",
       [](ScriptedSession& s) {
         s.logIn("anna", "secret");
         s.expect("CWD /pub");
         s.send("250 ");
         s.repeatUntilClosed(std::string(8192, 'x'), 0ms);
       },
       false, kOpeningCommands},
      {"listing line",
       [](ScriptedSession& s) {
         openSession(s);
         offerPassive(s);
         s.expect("MLSD");
         s.reply("150 Here comes the listing");
         s.acceptData();
         // One byte more than a line may hold, its line-end carriage return counted.
         s.sendData(std::string(64 * 1024 + 2, 'x'));
         s.awaitDataClosed();
         s.reply("426 Transfer aborted");
         acceptQuit(s);
       },
       true, concat(kOpeningCommands, {"PASV", "MLSD", "QUIT"})},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server(c.script);
    const Mirror mirror;
    const RunResult run = mirror.run(server, {"--timeout=1"}, 10s);
    const Lines output =
        c.listing ? concat(kOpeningLines, {"Download catch CLIENT: A listing line is longer than 65536 bytes, "
                                           "remotePath /pub",
                                           mirror.dump(server.port(), "1", false), "download failed: /pub"})
                  : Lines{"Connecting 127.0.0.1 ...", "Connected to 127.0.0.1",
                          "cd: /pub failed, CLIENT: Reply line too long", "download failed: /pub"};
    EXPECT_EQ(run.output, lines(output)) << c.name;
    EXPECT_TRUE(run.boxes.empty()) << c.name;
    const ScriptResult result = server.finish();
    EXPECT_EQ(result.failure, "") << c.name;
    EXPECT_EQ(received(result), lines(c.commands)) << c.name;
  }
}

std::string repeated(std::string_view line, size_t count) {
  std::string data;
  data.reserve(line.size() * count);
  for (size_t i = 0; i < count; ++i) data += line;
  return data;
}

// Entries that the walk will not use cost nothing: folders without
// recursion, and files that the filters reject, do not count towards the
// million entries that one listing may keep.
TEST(HostileServer, OnlyTheEntriesTheWalkUsesCount) {
  struct Case {
    const char* name;
    Lines options;
    std::string listing;
    bool fails;
  };
  const std::string ok = "type=file;size=2; ok.txt\r\n";
  const Case cases[] = {
      {"folders without recursion", {}, repeated("type=dir; d\r\n", 1'000'001) + ok, false},
      {"rejected files", {"--recurse=true", "--include=*.txt"}, repeated("type=file;size=1; f.bin\r\n", 1'000'001) + ok,
       false},
      {"folders to walk", {"--recurse=true"}, repeated("type=dir; d\r\n", 1'000'001) + ok, true},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      openSession(s);
      serveListing(s, "MLSD", c.listing);
      if (!c.fails) serveFile(s, "ok.txt", "ok");
      acceptQuit(s);
    });
    const Mirror mirror;
    const RunResult run = mirror.run(server, concat(c.options, {"--timeout=5"}));
    const std::string caught = "Download catch CLIENT: A listing holds more than 1000000 entries, remotePath /pub";
    const Lines output =
        c.fails ? concat(kOpeningLines, {caught, mirror.dump(server.port(), "5", true), "download failed: /pub"})
                : concat(kOpeningLines, {"Found: ok.txt", "Downloading ok.txt ...", "1 files saved to " + mirror.local()});
    EXPECT_EQ(run.output, lines(output)) << c.name;
    EXPECT_EQ(server.finish().failure, "") << c.name;
  }
}

// What the whole walk holds is bounded too: a million files, and 256 MiB of
// entries with their paths. Either bound fails the run as soon as the
// listing that passes it has been read, before any of its files is named.
TEST(HostileServer, AWalkThatWouldHoldTooMuchFailsTheRun) {
  struct Case {
    const char* name;
    Lines listings;  // of the remote folder, then of "d", of "d/d", ...
    std::string failure;
  };
  // Names as long as a listing line may be make paths long enough that a few
  // thousand files below them are too many bytes to hold.
  const std::string longName(60'000, 'n');
  const Case cases[] = {
      {"files", {"type=dir; d\r\n" + repeated("type=file;size=1; f\r\n", 600'000),
                 repeated("type=file;size=1; g\r\n", 400'001)},
       "Too many files to mirror in one run: more than 1000000"},
      {"bytes", {"type=dir; " + longName + "\r\n", "type=dir; " + longName + "\r\n",
                 repeated("type=file;size=1; f\r\n", 2'300)},
       "Too many names to hold in one run: more than 268435456 bytes"},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      openSession(s);
      std::string folder;
      for (const std::string& listing : c.listings) {
        serveListing(s, folder.empty() ? "MLSD" : "MLSD " + folder, listing);
        const std::string sub = listing.substr(10, listing.find('\r') - 10);
        folder = folder.empty() ? sub : folder + "/" + sub;
      }
      acceptQuit(s);
    });
    const Mirror mirror;
    const RunResult run = mirror.run(server, {"--recurse=true", "--timeout=5"});
    const std::string caught = "Download catch " + c.failure + ", remotePath /pub";
    EXPECT_EQ(run.output,
              lines(concat(kOpeningLines, {caught, mirror.dump(server.port(), "5", true), "download failed: /pub"})))
        << c.name;
    EXPECT_EQ(server.finish().failure, "") << c.name;
  }
}

// 127.0.0.2 is loopback too, but nothing listens there: a connection to the
// address that PASV names would fail.
TEST(HostileServer, DataGoesToTheControlPeerWhateverPasvNames) {
  ScriptedFtpServer server([](ScriptedSession& s) {
    openSession(s);
    serveListing(s, "MLSD", "type=file;size=5; a.txt\r\n", "127.0.0.2");
    serveFile(s, "a.txt", "alpha", "127.0.0.2");
    acceptQuit(s);
  });
  const Mirror mirror;
  const RunResult run = mirror.run(server, {"--timeout=1"});
  EXPECT_EQ(run.output, lines(concat(kOpeningLines,
                                     {"Found: a.txt", "Downloading a.txt ...", "1 files saved to " + mirror.local()})));
  EXPECT_EQ(mirror.localFile("a.txt"), "alpha");
  EXPECT_EQ(server.finish().failure, "");
}

}  // namespace
