#pragma once
// Names that a server lists must never lead outside the local folder, nor
// name a device, nor smuggle bytes into a command line.

#include <string>
#include <string_view>

namespace tollbrook {

/// False for an empty name, "." and "..", a name holding "/", "\", ":" or a
/// control byte (below 0x20, or 0x7F), one ending with a dot or a blank, a
/// name that is not UTF-8, and a Windows device name (CON, PRN, AUX, NUL,
/// CONIN$, CONOUT$, COM1-9, LPT1-9 and COM or LPT with a superscript one to
/// three; with or without an extension, blanks before it included, any case).
bool isSafeName(std::string_view name);
/// The name as the console shows it (platform::text::shown): control
/// characters and bytes that are not UTF-8 escaped.
std::string printableName(std::string_view name);

}  // namespace tollbrook
