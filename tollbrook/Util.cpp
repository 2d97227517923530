#include "tollbrook/Util.h"

#include <string>

#include "platform/format/Format.h"
#include "platform/fs/FileSystem.h"
#include "tollbrook/BuildSettings.h"
#include "tollbrook/Config.h"
#include "vetch/sys/win32/SpecPath.h"

namespace tollbrook {

void writeShortcuts() {
  const std::string query = TOLLBROOK_SHORTCUT_QUERY;
  const std::string folder = vetch::sys::win32::executableDirectory();
  const struct {
    const char* fileName;
    std::string link;
  } shortcuts[] = {
      {"Home.url", config().homeLink()},
      {"Howto.url", config().howtoLink()},
      {"Mirefield.url", config().siblingLink()},
  };
  for (const auto& shortcut : shortcuts) {
    writeShortcut(shortcut.link + "?" + query + "&shortcut", folder + shortcut.fileName);
  }
}

void writeShortcut(std::string_view url, std::string_view path) {
  if (platform::fs::exists(path)) return;
  platform::fs::writeFile(path, platform::format::format("[InternetShortcut]\r\nURL={}\r\nShowCommand=3", url));
}

}  // namespace tollbrook
