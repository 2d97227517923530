/*
 * Checks ToolFolder with the support child program: it copies the executable into a fresh folder,
 * runs it with arguments, and returns the raw output, the exit code and the message boxes it
 * answered. A run that goes past its limit must add a non-fatal failure that shows the partial
 * output and boxes, and must end the program soon after.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/ToolRun.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_view_literals;
using testsupport::BoxSeen;
using testsupport::RunResult;
using testsupport::ToolFolder;

// Two uppercase digits per byte, high nibble first; "x" (0x78) becomes "78". The child's write
// action decodes it, so any bytes can pass through an ASCII argument.
std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const unsigned char byte : bytes) text += {kDigits[byte >> 4], kDigits[byte & 15]};
  return text;
}

// The sv suffix keeps the embedded NUL and everything after it in the view.
constexpr std::string_view kRawBytes = "CR LF\r\nLF\nNUL\0EOF\x1A\xC3\xA4\xE2\x82\xAC\xFF"sv;

struct RunCase {
  const char* what;
  std::vector<std::string> args;
  std::string output;
  unsigned long exitCode;
  std::vector<BoxSeen> boxes;
};

TEST(ToolRun, OutputExitCodeAndBoxesComeBackAsTheProgramMadeThem) {
  // Boxes are answered with OK, so each box action writes "button 1\r\n". The echo case needs
  // every argument, including the empty one, quotes and trailing backslashes, to come back
  // unchanged after CommandLineToArgvW splits the command line.
  const RunCase cases[] = {
      {"raw bytes, no translation", {"write", hex(kRawBytes)}, std::string(kRawBytes), 0, {}},
      {"exit status", {"write", hex("x"), "exit", "3"}, "x", 3, {}},
      {"arguments quoted for CommandLineToArgvW",
       {"echo", "plain", "two words", "", "say \"hi\"", "tab\there", "back\\slash\\", "\"", "\\\"",
        "\xC3\xA4\xE2\x82\xAC"},
       "[plain][two words][][say \"hi\"][tab\there][back\\slash\\][\"][\\\"][\xC3\xA4\xE2\x82\xAC]", 0, {}},
      {"one box, answered with OK",
       {"box", "Fehler \xC3\xA4", "Zeile 1\nZeile 2", "exit", "2"},
       "button 1\r\n", 2, {{"Fehler \xC3\xA4", "Zeile 1\nZeile 2"}}},
      {"two boxes in order, the run goes on after each",
       {"box", "first", "one", "write", hex("between\r\n"), "box", "second", "two", "write", hex("end")},
       "button 1\r\nbetween\r\nbutton 1\r\nend", 0, {{"first", "one"}, {"second", "two"}}},
  };
  const ToolFolder folder(SUPPORT_CHILD_EXE);
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult result = folder.run(c.args, 10s);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.boxes, c.boxes);
  }
}

TEST(ToolRun, TheCopyRunsBesideItsFilesInAnotherWorkingFolder) {
  const ToolFolder folder(SUPPORT_CHILD_EXE);
  // The folder path holds bytes outside ASCII, so the copy and launch must handle such paths.
  EXPECT_NE(folder.path().find("\xC3\xA4"), std::string::npos) << folder.path();
  EXPECT_EQ(folder.exePath(), folder.path() + "support_child.exe");
  const RunResult result = folder.run({"save", "log.txt", "written", "cwd"});

  EXPECT_EQ(folder.readFile("log.txt"), "written");
  // Only the executable and the saved file are present: save writes beside the executable, not
  // into the working folder.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"log.txt", "support_child.exe"}));
  ASSERT_FALSE(result.output.empty());
  // The trailing backslash matches the form of path(); the printed working folder must not contain
  // the tool's folder.
  EXPECT_EQ((result.output + "\\").find(folder.path()), std::string::npos) << "working folder " << result.output;
}

TEST(ToolRun, AProgramThatDoesNotEndFailsTheTestWithinTheLimit) {
  using Clock = std::chrono::steady_clock;
  const ToolFolder folder(SUPPORT_CHILD_EXE);
  const std::vector<std::string> untilTheHang = {"box", "Cap", "Text", "write", hex("waiting")};
  // How long the program takes to reach its hang on this machine now: under
  // load, starting it and showing its box take seconds.
  const auto referenceStart = Clock::now();
  ASSERT_EQ(folder.run(untilTheHang).output, "button 1\r\nwaiting");
  const auto reference = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - referenceStart);
  // For example, a reference of 800 ms gives a limit of 1500 + 1600 = 3100 ms, so a slow machine
  // is not mistaken for a hang.
  const auto limit = 1500ms + 2 * reference;

  std::vector<std::string> hanging = untilTheHang;
  hanging.push_back("hang");
  RunResult result;
  const auto start = Clock::now();
  // The run must report one non-fatal failure containing this text; the assignment inside still
  // captures what came before the hang.
  EXPECT_NONFATAL_FAILURE(
      result = folder.run(hanging, limit),
      "Output so far: \"button 1\r\nwaiting\". Boxes so far: {caption \"Cap\", text \"Text\"}");
  const auto elapsed = Clock::now() - start;
  EXPECT_GE(elapsed, limit);
  // With the 800 ms example, the run must end before 3100 + 800 + 3000 = 6900 ms.
  EXPECT_LT(elapsed, limit + reference + 3s) << "ending the program took too long";
  EXPECT_EQ(result.output, "button 1\r\nwaiting");
  EXPECT_EQ(result.boxes, (std::vector<BoxSeen>{{"Cap", "Text"}}));
}

}  // namespace
