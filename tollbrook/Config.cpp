/*
 * The process-wide objects live in one optional Globals, filled by setUpGlobals and read through
 * the accessors. tearDownGlobals drops the window and the display. reportError sends a message to
 * the console, the log and an error box, and each stored text is unscrambled on every call.
 */
#include "tollbrook/Config.h"

#include <memory>
#include <optional>

#include "platform/console/Console.h"
#include "platform/ui/Shell.h"
#include "tollbrook/StoredTexts.h"
#include "vetch/sys/win32/SpecPath.h"
#include "zelk/Crypt.h"

namespace tollbrook {
namespace {

struct Globals {
  Config config;
  std::optional<platform::ui::Display> display;
  std::optional<platform::ui::Shell> hiddenShell;
  std::shared_ptr<platform::log::FileAppender> logAppender;
  platform::log::Logger logger{"Tollbrook"};
};

std::optional<Globals> globals;

}  // namespace

std::string Config::helpText() const { return zelk::unscramble(storedHelpText.view()); }
std::string Config::homeLink() const { return zelk::unscramble(storedHomeLink.view()); }
std::string Config::howtoLink() const { return zelk::unscramble(storedHowtoLink.view()); }
std::string Config::siblingLink() const { return zelk::unscramble(storedSiblingLink.view()); }

void setUpGlobals() {
  // The display is made before the hidden shell, and tearDownGlobals resets them in the opposite
  // order.
  Globals& made = globals.emplace();
  made.display.emplace();
  made.hiddenShell.emplace();
  // If the log file fails to open, globals stays set with the display and shell already made but
  // no appender attached.
  made.logAppender = std::make_shared<platform::log::FileAppender>(logFilePath());
  made.logger.setThreshold(platform::log::Level::Info);
  made.logger.attach(made.logAppender);
}

void tearDownGlobals() {
  if (!globals) return;
  globals->hiddenShell.reset();
  globals->display.reset();
}

// These assume setUpGlobals has run and check nothing; display() is also empty after
// tearDownGlobals.
const Config& config() { return globals->config; }
platform::ui::Display& display() { return *globals->display; }
platform::log::Logger& logger() { return globals->logger; }

std::string logFilePath() { return vetch::sys::win32::executableDirectory() + "log.txt"; }

int reportError(std::string_view message, std::string_view caption) {
  platform::console::writeLine(message);
  logger().log(platform::log::Level::Error, message);
  // An empty caption is passed on as no caption at all.
  platform::ui::showErrorBox(*globals->hiddenShell, message, caption.empty() ? std::nullopt : std::optional(caption));
  return 0;
}

}  // namespace tollbrook
