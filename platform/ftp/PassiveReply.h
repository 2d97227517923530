#pragma once
// Reading the text of a reply to PASV.

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::ftp {

/// The port of the first run of numbers h1,h2,h3,h4,p1,p2 in the text: it
/// starts at the first digit, has a comma between numbers and optional white
/// space after each comma; p2 may be missing and then counts as 0. Gives
/// p1 * 256 + p2, or nothing when the run has fewer than five numbers or one
/// of them is above 255. The address is checked but not returned: the client
/// never connects where the server points it.
std::optional<std::uint16_t> passivePort(std::string_view text);

}  // namespace platform::ftp
