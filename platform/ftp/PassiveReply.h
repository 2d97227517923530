#pragma once
// Reading the text of a reply to PASV.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::ftp {

/// The port named by the first run of numbers h1,h2,h3,h4,p1,p2 in the text
/// (every line of the reply), each 0 to 255: p1 * 256 + p2. A run is numbers
/// joined by commas, with blanks or tabs allowed around each comma. The
/// sixth number may be missing, p2 then being 0, but a run of six anywhere
/// wins over a run of five. A run of fewer than five numbers, or with a
/// number above 255 among its first six, is passed over whole. Nothing when
/// no run fits. The address is checked but not returned: the client never
/// connects where the server points it.
std::optional<std::uint16_t> passivePort(std::string_view text);

}  // namespace platform::ftp
