/*
 * Four constants, the usage text and three links from the build settings, each passed through
 * zelk::scramble when compiled; being inline constexpr, every file that includes this header
 * shares one definition of each.
 */
#pragma once
// The usage text and the shortcut links, scrambled at compile time: the
// executable holds only the scrambled bytes.

#include "tollbrook/BuildSettings.h"
#include "zelk/Crypt.h"

namespace tollbrook {

// The text follows the argument handling in Tollbrook.cpp: no arguments, or --help as the single
// argument, shows it, and so does an argument file of fewer than three lines. A relative
// argument-file path is prefixed with the executable's folder, and --size counts units of 1024
// bytes. Lines end in CR LF. A change to that handling needs the matching change here.
inline constexpr auto storedHelpText = zelk::scramble(
    "Tollbrook mirrors one folder of an FTP server into a local folder.\r\n"
    "\r\n"
    "Usage: tollbrook --host=<server> --remote=<folder> --local=<folder>\r\n"
    "                 --username=<name> --password=<password> [options]\r\n"
    "       tollbrook @<argument file>\r\n"
    "       tollbrook --help\r\n"
    "\r\n"
    "Write an option as --name=value, --name:value or --name value.\r\n"
    "An argument file holds one argument per line, at least three lines; a\r\n"
    "relative path is taken from the program's folder, not the working folder.\r\n"
    "\r\n"
    "Required:\r\n"
    "  --host=<server>         FTP server, host name or address\r\n"
    "  --remote=<folder>       remote folder to mirror, \"/\" between folders\r\n"
    "  --local=<folder>        existing local folder that receives the files\r\n"
    "  --username=<name>       log-in name\r\n"
    "  --password=<password>   log-in password\r\n"
    "\r\n"
    "Optional:\r\n"
    "  --port=<number>         FTP server port (default 21)\r\n"
    "  --timeout=<seconds>     longest wait for data on a transfer (default 8)\r\n"
    "  --passive=true|false    passive transfers; the tool always uses them\r\n"
    "                          (default true)\r\n"
    "  --recurse=true|false    mirror the sub-folders too (default false)\r\n"
    "  --include=<patterns>    only files whose relative path matches one of the\r\n"
    "                          patterns, separated by | (default: every file)\r\n"
    "  --exclude=<patterns>    skip files whose relative path matches one of the\r\n"
    "                          patterns, separated by | (default: none)\r\n"
    "  --size=<N               only files of at most N KiB (default: any size)\r\n"
    "  --size=>N               only files of at least N KiB\r\n"
    "  --modified=<N, >N       a modification bound; checked, not applied\r\n"
    "  --overwrite=true|false  transfer a file even when the local copy has the\r\n"
    "                          same size (default false)\r\n"
    "  --test=true|false       list the matching files, transfer nothing\r\n"
    "                          (default false)\r\n"
    "\r\n"
    "Patterns: * any characters, ? one character, [abc] one of these,\r\n"
    "[!abc] none of these; letter case is ignored.\r\n"
    "The results are written to log.txt beside the program.");

// The links come from the TOLLBROOK_*_LINK macros of BuildSettings.h, so each build scrambles
// whatever links it was given.
inline constexpr auto storedHomeLink = zelk::scramble(TOLLBROOK_HOME_LINK);
inline constexpr auto storedHowtoLink = zelk::scramble(TOLLBROOK_HOWTO_LINK);
inline constexpr auto storedSiblingLink = zelk::scramble(TOLLBROOK_SIBLING_LINK);

}  // namespace tollbrook
