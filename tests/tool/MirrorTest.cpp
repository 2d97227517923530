// Mirroring a remote tree into a local folder against real FTP servers:
// what is fetched, what is skipped, what test mode and a recursion off leave
// out, how a local entry in the way fails only its files, and how names that
// are unsafe locally are passed over.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <thread>

#include "tests/tool/MirrorFixture.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/Wrapper.h"

namespace tooltest {
namespace {

using testsupport::RunResult;

class Mirror : public MirrorRun {};

INSTANTIATE_TEST_SUITE_P(Servers, Mirror, ::testing::ValuesIn(kServers), serverName);

std::string savedLine(size_t count, const std::string& localPath) {
  return std::to_string(count) + " files saved to " + localPath;
}

TEST_P(Mirror, RecursiveRunCopiesTheWholeTreeByteForByte) {
  const RunResult run = mirror({"--recurse=true"});
  const std::vector<std::string> found = checkFound(run, remoteNames());
  const std::string saved = savedLine(remoteFiles().size(), localPath());
  EXPECT_EQ(run.output, expectedOutput(found, downloading, saved));
  EXPECT_EQ(localTree(), mirrorOf(remoteNames()));
  EXPECT_EQ(logRecords(tool_), (std::vector<LogRecord>{{"Info", saved}}));
  EXPECT_TRUE(run.boxes.empty());
  EXPECT_EQ(run.exitCode, 0u);
}

TEST_P(Mirror, FilesOfTheSameSizeAreSkippedUnlessOverwriting) {
  mirror({"--recurse=true"});
  // Same size, other bytes: only the sizes are compared.
  tool_.writeFile("mirror\\a.txt", "ALPHA\r\n");

  const RunResult again = mirror({"--recurse=true"});
  const std::vector<std::string> found = checkFound(again, remoteNames());
  EXPECT_EQ(again.output, expectedOutput(
                              found, [](const std::string& name) { return "Same size, ignored: " + name; },
                              savedLine(0, localPath())));
  EXPECT_EQ(tool_.readFile("mirror\\a.txt"), "ALPHA\r\n");

  const RunResult overwriting = mirror({"--recurse=true", "--overwrite=true"});
  EXPECT_EQ(overwriting.output, expectedOutput(checkFound(overwriting, remoteNames()), downloading,
                                               savedLine(remoteFiles().size(), localPath())));
  EXPECT_EQ(localTree(), mirrorOf(remoteNames()));
}

// Windows matches file names ignoring case, and so does the same-size test.
TEST_P(Mirror, ALocalCopyNamedInAnotherCaseIsTheSameFile) {
  tool_.writeFile("mirror\\upper.txt", "upper\n");
  const RunResult run = mirror({"--include=UPPER.TXT"});
  EXPECT_EQ(run.output, expectedOutput({"UPPER.TXT"}, [](const std::string& name) { return "Same size, ignored: " + name; },
                                       savedLine(0, localPath())));
  EXPECT_EQ(localTree(), (FolderTree{{"upper.txt", {false, "upper\n"}}}));
}

TEST_P(Mirror, WithoutRecursionOnlyTheFoldersOwnFilesAreFetched) {
  const std::vector<std::string> own = {"1024.dat", "1025.dat",    "UPPER.TXT", "a.txt",
                                        "big.bin",  kNonAsciiName, "z.dat"};
  const RunResult run = mirror({});
  const std::vector<std::string> found = checkFound(run, own);
  EXPECT_EQ(run.output, expectedOutput(found, downloading, savedLine(own.size(), localPath())));
  EXPECT_EQ(localTree(), mirrorOf(own));
}

// The long-path form of a local folder has no drive of its own to start
// from: the folders of the tree are made below the local folder itself, and
// its files are found there again.
TEST_P(Mirror, ALongPathFormLocalFolderGetsTheWholeTree) {
  const std::string longForm = "\\\\?\\" + tool_.path() + "mirror";
  const RunResult run = mirrorInto(longForm, {"--recurse=true"});
  const std::vector<std::string> found = checkFound(run, remoteNames());
  EXPECT_EQ(run.output, expectedOutput(found, downloading, savedLine(remoteFiles().size(), longForm + "\\")));
  EXPECT_EQ(localTree(), mirrorOf(remoteNames()));

  const RunResult again = mirrorInto(longForm, {"--recurse=true"});
  EXPECT_EQ(again.output, expectedOutput(
                              checkFound(again, remoteNames()),
                              [](const std::string& name) { return "Same size, ignored: " + name; },
                              savedLine(0, longForm + "\\")));
}

// A server built on ls (vsftpd) would read "LIST -x" as options and list the
// current folder again, so that the walk met the same files at every level.
TEST_P(Mirror, AFolderNamedLikeAnOptionIsWalkedLikeAnyOther) {
  remote_.makeFolder("dash");
  remote_.makeFolder("dash\\-x");
  remote_.writeFile("dash\\-x\\inner.txt", "inner\n");
  remote_.makeFolder("dash\\-x\\-R");
  remote_.writeFile("dash\\-x\\-R\\deep.txt", "deep\n");
  remote_.writeFile("dash\\top.txt", "top\n");

  const RunResult run = mirror({"--recurse=true"}, "mirror", "/dash");
  std::vector<std::string> found = foundNames(run.output);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"-x/-R/deep.txt", "-x/inner.txt", "top.txt"}));
  EXPECT_TRUE(run.output.ends_with(savedLine(3, localPath()) + "\r\n")) << run.output;
  EXPECT_EQ(localTree(), (FolderTree{{"-x/", {true, ""}},
                                     {"-x/-R/", {true, ""}},
                                     {"-x/-R/deep.txt", {false, "deep\n"}},
                                     {"-x/inner.txt", {false, "inner\n"}},
                                     {"top.txt", {false, "top\n"}}}));
}

// A name as long as the volume allows (255 bytes of UTF-8 under Wine) is
// fetched like any other and found again by the next run.
TEST_P(Mirror, TheLongestNamesAreMirroredAndFoundAgain) {
  std::string umlauts;
  for (int i = 0; i < 127; ++i) umlauts += "\xC3\xA4";
  const std::vector<std::string> names = {std::string(255, 'n'), umlauts + "x"};
  remote_.makeFolder("long");
  FolderTree expected;
  for (const std::string& name : names) {
    remote_.writeFile("long\\" + name, "long " + std::to_string(name.size()));
    expected[name] = {false, "long " + std::to_string(name.size())};
  }
  const RunResult run = mirror({}, "mirror", "/long");
  EXPECT_TRUE(run.output.ends_with(lines({savedLine(names.size(), localPath())}))) << run.output;
  EXPECT_EQ(localTree(), expected);

  const RunResult again = mirror({}, "mirror", "/long");
  for (const std::string& name : names) {
    EXPECT_NE(again.output.find("Same size, ignored: " + name + "\r\n"), std::string::npos) << again.output;
  }
  EXPECT_TRUE(again.output.ends_with(lines({savedLine(0, localPath())}))) << again.output;
}

// Two runs into one local folder meet at its sub-folders: a run that finds
// a folder missing and then cannot make it, because the other run has just
// made it, goes on into it. Neither fails a file for that, and together they
// leave the whole tree. Where both fetch one file at the same moment, one of
// them may still find the target in use.
TEST_P(Mirror, TwoRunsIntoOneLocalFolderShareTheFoldersTheyMake) {
  constexpr int kFolders = 400;
  FolderTree expected;
  remote_.makeFolder("many");
  for (int i = 0; i < kFolders; ++i) {
    std::string folder = std::to_string(1000 + i);  // d000 to d399
    folder[0] = 'd';
    remote_.makeFolder("many\\" + folder);
    remote_.writeFile("many\\" + folder + "\\f.txt", folder);
    expected[folder + "/"] = {true, ""};
    expected[folder + "/f.txt"] = {false, folder};
  }
  const testsupport::ToolFolder beside(testsupport::tollbrookExePath());
  const std::vector<std::string> arguments = toolArguments(tool_.path() + "mirror", {"--recurse=true"}, "/many");
  RunResult other;
  std::thread second([&] { other = beside.run(arguments); });
  const RunResult run = tool_.run(arguments);
  second.join();
  for (const RunResult* each : {&run, static_cast<const RunResult*>(&other)}) {
    EXPECT_EQ(each->output.find("Error: "), std::string::npos) << each->output;
    EXPECT_NE(each->output.find(" files saved to " + localPath() + "\r\n"), std::string::npos) << each->output;
  }
  EXPECT_EQ(localTree(), expected);
}

TEST_P(Mirror, TestModeListsAndWritesNothing) {
  const RunResult run = mirror({"--recurse=true", "--test=true"});
  const std::vector<std::string> found = checkFound(run, remoteNames());
  const std::string saved = savedLine(0, localPath());
  EXPECT_EQ(run.output, expectedOutput(found, nullptr, saved));
  EXPECT_EQ(localTree(), FolderTree{});
  EXPECT_EQ(logRecords(tool_), (std::vector<LogRecord>{{"Info", saved}}));
}

TEST_P(Mirror, LocalFileInPlaceOfAFolderFailsEveryFileBelowIt) {
  tool_.writeFile("mirror\\sub", "not a folder");
  const RunResult run = mirror({"--recurse=true"});
  const std::vector<std::string> found = checkFound(run, remoteNames());
  std::vector<std::string> fetched;
  std::copy_if(found.begin(), found.end(), std::back_inserter(fetched),
               [](const std::string& name) { return !name.starts_with("sub/"); });
  const std::string conflict = "Error: Path.createPath :: file/folder conflict: " + localPath() + "sub";
  EXPECT_EQ(run.output,
            expectedOutput(
                found, [&](const std::string& name) { return name.starts_with("sub/") ? conflict : downloading(name); },
                savedLine(fetched.size(), localPath())));
  FolderTree expected = mirrorOf(fetched);
  expected["sub"] = {false, "not a folder"};
  EXPECT_EQ(localTree(), expected);
}

TEST_P(Mirror, LocalFolderInPlaceOfAFileFailsThatFileOnly) {
  tool_.makeFolder("mirror\\a.txt");
  tool_.writeFile("mirror\\a.txt\\kept", "kept");
  const RunResult run = mirror({"--recurse=true"});
  const std::vector<std::string> found = checkFound(run, remoteNames());
  const std::string failed =
      "Download a.txt failed: " + localPath() + "a.txt: " + vetch::sys::win32::systemMessage(ERROR_ACCESS_DENIED);
  EXPECT_EQ(run.output, expectedOutput(
                            found,
                            // The failure line follows its "Downloading" line.
                            [&](const std::string& name) {
                              return name == "a.txt" ? downloading(name) + "\r\n" + failed : downloading(name);
                            },
                            savedLine(remoteFiles().size() - 1, localPath())));
  FolderTree expected = mirrorOf(allBut({"a.txt"}));
  expected["a.txt/"] = {true, ""};
  expected["a.txt/kept"] = {false, "kept"};
  EXPECT_EQ(localTree(), expected) << "the folder in the way is kept, and no part file is left";
}

TEST_P(Mirror, UnsafeRemoteNamesAreReportedAndSkipped) {
  // Locally each would reach another entry than its own: a device, a data
  // stream, or the name without its trailing dot or blank.
  const std::vector<std::string> unsafeFiles = {"CON", "blank ", "co:lon", "nul.txt", "trail."};
  remote_.makeFolder("odd");
  for (const std::string& name : unsafeFiles) remote_.writeFile("odd\\" + name, "unsafe\n");
  remote_.makeFolder("odd\\AUX");
  remote_.writeFile("odd\\AUX\\inner.txt", "inside\n");
  remote_.writeFile("odd\\ok.txt", "ok\n");

  const RunResult run = mirror({"--recurse=true"}, "mirror", "/odd");
  // In listing order where the server sorts.
  std::vector<std::string> expected = {"Connecting 127.0.0.1 ...", "Connected to 127.0.0.1", "cd /odd"};
  for (const std::string name : {"AUX", "CON", "blank ", "co:lon", "nul.txt", "ok.txt", "trail."}) {
    expected.push_back(name == "ok.txt" ? "Found: " + name : "Unsafe name, ignored: " + name);
  }
  const std::string saved = savedLine(1, localPath());
  expected.insert(expected.end(), {downloading("ok.txt"), saved});
  if (GetParam().sortsListings) {
    EXPECT_EQ(run.output, lines(expected));
  }
  std::vector<std::string> seen = outputLines(run.output);
  EXPECT_TRUE(run.output.ends_with(lines({downloading("ok.txt"), saved}))) << run.output;
  std::sort(seen.begin(), seen.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(localTree(), (FolderTree{{"ok.txt", {false, "ok\n"}}}));
}

}  // namespace
}  // namespace tooltest
