#pragma once
// The tool's process-wide objects: stored texts, the display with its hidden
// owner window, the log. They exist between setUpGlobals and tearDownGlobals.

#include <string>
#include <string_view>

#include "platform/log/Logger.h"
#include "platform/ui/Display.h"

namespace tollbrook {

/// The texts the build stores in scrambled form; each call unscrambles a
/// fresh copy.
class Config {
 public:
  virtual ~Config() = default;
  virtual std::string helpText() const;
  virtual std::string homeLink() const;
  virtual std::string howtoLink() const;
  virtual std::string siblingLink() const;
};

/// Module start-up: config, display, hidden owner window, log file (opened
/// here; a failure passes to the caller), logger "Tollbrook" at Info.
void setUpGlobals();
/// Module shut-down: disposes of the hidden window, then of the display.
/// The log stays open until the process ends.
void tearDownGlobals();

const Config& config();
platform::ui::Display& display();
platform::log::Logger& logger();

/// The executable's folder followed by "log.txt".
std::string logFilePath();

/// The message on the console and in the log (level Error, unchanged), then
/// in a modal error box with the caption as its title. Returns 0.
int reportError(std::string_view message, std::string_view caption);

}  // namespace tollbrook
