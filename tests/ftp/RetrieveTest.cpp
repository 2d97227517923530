#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "TestSession.h"
#include "platform/ftp/FtpClient.h"
#include "platform/ftp/PartFile.h"
#include "tests/support/TempFolder.h"
#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace {

using namespace ftptest;
using platform::ftp::FtpClient;
using testsupport::TempFolder;
using vetch::sys::win32::systemMessage;
using Names = std::vector<std::string>;

const std::string kOldCopy = "old copy\r\n";

std::string variedBytes(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(i * 7 % 251);  // NUL, CR and LF among them
  return bytes;
}

// The server's side up to the opening of the data transfer of RETR.
void openRetrieval(ScriptedSession& s, const std::string& remotePath) {
  s.expect("TYPE I");
  s.reply("200 Type set to I");
  offerPassive(s);
  s.expect("RETR " + remotePath);
  s.acceptData();
  s.reply("150 Opening BINARY mode data connection");
}

Names sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A retrieval of `remotePath` that sends "new", with the names in the local
// folder noted as TYPE I arrives, before any file is made for it.
void serveNewNotingNames(ScriptedSession& s, const std::string& remotePath, const TempFolder& local,
                         Names& namesAtTypeI) {
  s.expect("TYPE I");
  namesAtTypeI = local.names();
  s.reply("200 Type set to I");
  offerPassive(s);
  s.expect("RETR " + remotePath);
  s.acceptData();
  s.reply("150 Opening BINARY mode data connection");
  s.sendData("new");
  s.closeData();
  s.reply("226 Transfer complete");
}

bool isPartOf(const std::string& name, const std::string& target) { return name.starts_with(target + ".part-"); }

TEST(Retrieve, ThePartFileTakesTheTargetsPlaceOnceTheTransferIsConfirmed) {
  struct Case {
    const char* name;
    std::string data;
  };
  const Case cases[] = {
      {"varied bytes in many blocks", variedBytes(100000)},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    const TempFolder local("ftp-get-");
    local.writeFile("a.bin", kOldCopy);
    Names namesAtFirstCommand;
    std::string targetBeforeFinalReply;
    ScriptedFtpServer server([&](ScriptedSession& s) {
      acceptLogIn(s);
      s.expect("TYPE I");
      namesAtFirstCommand = local.names();
      s.reply("200 Type set to I");
      offerPassive(s);
      s.expect("RETR dir/a.bin");
      s.acceptData();
      s.reply("150 Opening BINARY mode data connection");
      s.sendData(c.data);
      s.closeData();
      targetBeforeFinalReply = local.readFile("a.bin").value_or("(none)");
      s.reply("226 Transfer complete");
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    const Failure failure = failureOf([&] { client.retrieve("dir/a.bin", local.path() + "a.bin"); });
    client.close();
    EXPECT_EQ(failure.message, "(no failure)") << c.name;
    EXPECT_TRUE(local.readFile("a.bin") == c.data) << c.name;
    EXPECT_EQ(local.names(), Names{"a.bin"}) << c.name;
    EXPECT_EQ(targetBeforeFinalReply, kOldCopy) << c.name;
    ASSERT_EQ(namesAtFirstCommand.size(), 2u) << c.name << ": the local file is made before the first command";
    EXPECT_EQ(namesAtFirstCommand[0], "a.bin") << c.name;
    EXPECT_TRUE(isPartOf(namesAtFirstCommand[1], "a.bin")) << c.name << ": " << namesAtFirstCommand[1];
    const ScriptResult result = server.finish();
    EXPECT_EQ(result.failure, "") << c.name;
    EXPECT_EQ(result.commands, (Names{"USER anna\r\n", "PASS secret\r\n", "TYPE I\r\n", "PASV\r\n",
                                      "RETR dir/a.bin\r\n", "QUIT\r\n"}))
        << c.name;
  }
}

// Beside its target a part file keeps as much of the target's name as fits
// in whole characters: the name of the longest target a volume allows does
// not fit whole with the suffix. Names are counted in UTF-8 bytes (Linux
// under Wine) and in UTF-16 units (Windows).
TEST(Retrieve, APartFileBesideItsTargetFitsTheLongestName) {
  const std::string twoBytes = "\xC3\xA4";           // U+00E4
  const std::string fourBytes = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  std::string umlauts;
  for (int i = 0; i < 127; ++i) umlauts += twoBytes;
  std::string faces;
  for (int i = 0; i < 63; ++i) faces += fourBytes;
  const std::string targets[] = {"a.bin", std::string(255, 'n'), umlauts + "x", faces + "abc"};
  for (const std::string& target : targets) {
    const TempFolder local("ftp-get-");
    Names namesAtFirstCommand;
    ScriptedFtpServer server([&](ScriptedSession& s) {
      acceptLogIn(s);
      serveNewNotingNames(s, target, local, namesAtFirstCommand);
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    const Failure failure = failureOf([&] { client.retrieve(target, local.path() + target); });
    client.close();
    EXPECT_EQ(failure.message, "(no failure)") << target.size();
    EXPECT_EQ(local.names(), Names{target});
    EXPECT_EQ(local.readFile(target), "new") << target.size();
    EXPECT_EQ(server.finish().failure, "") << target.size();
    ASSERT_EQ(namesAtFirstCommand.size(), 1u) << target.size();
    const std::string& part = namesAtFirstCommand[0];
    const std::string kept = part.substr(0, part.rfind(".part-"));
    EXPECT_LE(part.size(), 255u) << part;
    EXPECT_LE(vetch::text::toUtf16(part).size(), 255u) << part;
    EXPECT_TRUE(target.starts_with(kept)) << part;
    EXPECT_TRUE(target.size() == 5 ? kept == target : kept.size() > target.size() - 30) << part;
  }
}

// In a part folder of its own the part file is made there and moves into
// the target's folder once the transfer is confirmed and whole; a transfer
// that falls short of the listed size leaves the old copy. The part folder
// goes once it is destroyed empty.
TEST(Retrieve, APartFolderHoldsThePartFileUntilItTakesTheTargetsPlace) {
  const TempFolder local("ftp-get-");
  local.makeFolder("sub");
  local.writeFile("sub\\a.bin", kOldCopy);
  local.writeFile("sub\\b.bin", kOldCopy);
  Names partNames;
  Names subNames;
  std::string partFolder;
  ScriptedFtpServer server([&](ScriptedSession& s) {
    acceptLogIn(s);
    for (const std::string name : {"a.bin", "b.bin"}) {
      openRetrieval(s, name);
      if (name == "a.bin") {
        partNames = local.names(partFolder);
        subNames = local.names("sub");
      }
      s.sendData("new");
      s.closeData();
      s.reply("226 Transfer complete");
    }
    acceptQuit(s);
  });
  std::string aFailure;
  std::string bFailure;
  Names namesWithPartFolder;
  {
    const platform::ftp::PartFolder parts(local.path(), [](std::string_view) { return false; });
    ASSERT_TRUE(parts.path().starts_with(local.path() + ".part-")) << parts.path();
    partFolder = parts.path().substr(local.path().size(), parts.path().size() - local.path().size() - 1);
    FtpClient client;
    logIn(client, server);
    aFailure = failureOf([&] { client.retrieve("a.bin", local.path() + "sub\\a.bin", 3, parts.path()); }).message;
    bFailure = failureOf([&] { client.retrieve("b.bin", local.path() + "sub\\b.bin", 4, parts.path()); }).message;
    client.close();
    namesWithPartFolder = local.names();
    EXPECT_EQ(local.names(partFolder), Names{});
  }
  EXPECT_EQ(aFailure, "(no failure)");
  EXPECT_EQ(bFailure, "CLIENT: Transfer cut short, 3 of 4 bytes arrived");
  // The target's name is no piece of the part file's, so that no name is
  // too long to be fetched.
  ASSERT_EQ(partNames.size(), 1u);
  EXPECT_TRUE(partNames[0].starts_with(".part-")) << partNames[0];
  EXPECT_EQ(subNames, (Names{"a.bin", "b.bin"}));
  EXPECT_EQ(local.readFile("sub\\a.bin"), "new");
  EXPECT_EQ(local.readFile("sub\\b.bin"), kOldCopy);
  EXPECT_EQ(namesWithPartFolder, sorted({"sub", partFolder}));
  EXPECT_EQ(local.names(), Names{"sub"});
  EXPECT_EQ(server.finish().failure, "");
}

// Whatever fails, the old local copy stays byte for byte, no part file is
// left, and the session stays in step.
TEST(Retrieve, AFailedRetrievalLeavesTheOldCopyAlone) {
  struct Case {
    const char* name;
    std::function<void(ScriptedSession&)> transfer;
    std::string failure;
  };
  const Case cases[] = {
      {"TYPE I refused",
       [](ScriptedSession& s) {
         s.expect("TYPE I");
         s.reply("504 Type not supported");
       },
       "Type not supported"},
      {"RETR refused",
       [](ScriptedSession& s) {
         s.expect("TYPE I");
         s.reply("200 Type set to I");
         offerPassive(s);
         s.expect("RETR a.bin");
         s.acceptData();
         s.reply("550 a.bin: No such file or directory");
         s.awaitDataClosed();
       },
       "a.bin: No such file or directory"},
      {"data cut short",
       [](ScriptedSession& s) {
         openRetrieval(s, "a.bin");
         s.sendData(variedBytes(20000));
         s.closeData();
         s.reply("426 Connection closed; transfer aborted");
       },
       "Bad finish"},
      {"data stalls",
       [](ScriptedSession& s) {
         openRetrieval(s, "a.bin");
         s.sendData(variedBytes(20000));
         s.awaitDataClosed();
         s.reply("426 Connection closed; transfer aborted");
       },
       "CLIENT: Timeout when reading data"},
  };
  for (const Case& c : cases) {
    const TempFolder local("ftp-get-");
    local.writeFile("a.bin", kOldCopy);
    ScriptedFtpServer server([&c](ScriptedSession& s) {
      acceptLogIn(s);
      c.transfer(s);
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    const Failure failure = failureOf([&] { client.retrieve("a.bin", local.path() + "a.bin"); });
    client.close();
    EXPECT_EQ(failure.message, c.failure) << c.name;
    EXPECT_EQ(local.readFile("a.bin"), kOldCopy) << c.name;
    EXPECT_EQ(local.names(), Names{"a.bin"}) << c.name;
    EXPECT_EQ(server.finish().failure, "") << c.name;
  }
}

std::string conversionFailure(const std::string& text) {
  try {
    vetch::text::toUtf16(text);
  } catch (const vetch::core::Exception& malformed) {
    return malformed.message();
  }
  return "(converted)";
}

TEST(Retrieve, ALocalFileThatCannotBeMadeFailsBeforeAnyCommand) {
  const TempFolder local("ftp-get-");
  struct Case {
    const char* name;
    std::string target;
    std::string reason;
  };
  const Case cases[] = {
      {"missing folder", local.path() + "missing\\a.bin", systemMessage(ERROR_PATH_NOT_FOUND)},
      {"malformed UTF-8", local.path() + "a\xC3(.bin", conversionFailure("a\xC3(.bin")},
  };
  for (const Case& c : cases) {
    ScriptedFtpServer server([](ScriptedSession& s) {
      acceptLogIn(s);
      acceptQuit(s);
    });
    FtpClient client;
    logIn(client, server);
    const Failure failure = failureOf([&] { client.retrieve("a.bin", c.target); });
    client.close();
    EXPECT_EQ(failure.message, c.target + ": " + c.reason) << c.name;
    EXPECT_EQ(local.names(), Names{}) << c.name;
    EXPECT_EQ(server.finish().failure, "") << c.name;
  }
}

// The part file cannot take the place of a folder; it is deleted all the same.
TEST(Retrieve, AFolderInTheTargetsPlaceFailsTheRetrievalAtTheEnd) {
  const TempFolder local("ftp-get-");
  local.makeFolder("a.bin");
  local.writeFile("a.bin\\inside.txt", kOldCopy);
  ScriptedFtpServer server([](ScriptedSession& s) {
    acceptLogIn(s);
    openRetrieval(s, "a.bin");
    s.sendData("new");
    s.closeData();
    s.reply("226 Transfer complete");
    acceptQuit(s);
  });
  FtpClient client;
  logIn(client, server);
  const std::string target = local.path() + "a.bin";
  const Failure failure = failureOf([&] { client.retrieve("a.bin", target); });
  client.close();
  EXPECT_EQ(failure.message, target + ": " + systemMessage(ERROR_ACCESS_DENIED));
  EXPECT_EQ(local.names(), Names{"a.bin"});
  EXPECT_EQ(local.readFile("a.bin\\inside.txt"), kOldCopy);
  EXPECT_EQ(server.finish().failure, "");
}

// Part files of this process's id can only be left by an earlier process
// with the same id; the retrieval steps over them and leaves them be.
TEST(Retrieve, LeftoverPartFilesAreSteppedOver) {
  const TempFolder local("ftp-get-");
  Names firstNames;
  Names secondNames;
  ScriptedFtpServer server([&](ScriptedSession& s) {
    acceptLogIn(s);
    for (Names* names : {&firstNames, &secondNames}) serveNewNotingNames(s, "a.bin", local, *names);
    acceptQuit(s);
  });
  FtpClient client;
  logIn(client, server);
  client.retrieve("a.bin", local.path() + "first.bin");
  ASSERT_EQ(firstNames.size(), 1u);
  // The first part file was "first.bin.part-<id>-<number>"; the next two
  // numbers are taken for the second.
  const std::string firstPart = firstNames[0];
  ASSERT_TRUE(isPartOf(firstPart, "first.bin")) << firstPart;
  const std::string firstStem = firstPart.substr(0, firstPart.rfind('-') + 1);
  const unsigned long number = std::stoul(firstPart.substr(firstStem.size()));
  const std::string secondStem = "second" + firstStem.substr(std::string_view("first").size());
  const auto secondPart = [&](unsigned long step) { return secondStem + std::to_string(number + step); };
  for (const unsigned long step : {1, 2}) local.writeFile(secondPart(step), kOldCopy);
  client.retrieve("a.bin", local.path() + "second.bin");
  client.close();
  EXPECT_EQ(secondNames, sorted({"first.bin", secondPart(1), secondPart(2), secondPart(3)}));
  EXPECT_EQ(local.names(), sorted({"first.bin", "second.bin", secondPart(1), secondPart(2)}));
  for (const unsigned long step : {1, 2}) EXPECT_EQ(local.readFile(secondPart(step)), kOldCopy) << step;
  EXPECT_EQ(local.readFile("second.bin"), "new");
  EXPECT_EQ(server.finish().failure, "");
}

}  // namespace
