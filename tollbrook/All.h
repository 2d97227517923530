#pragma once
// The option names that the tool reads, matched exactly, letter case included.

#include <array>
#include <string_view>

namespace tollbrook {

inline constexpr std::string_view kHost = "host";
inline constexpr std::string_view kPort = "port";
inline constexpr std::string_view kRemote = "remote";
inline constexpr std::string_view kLocal = "local";
inline constexpr std::string_view kRecurse = "recurse";
inline constexpr std::string_view kUsername = "username";
inline constexpr std::string_view kPassword = "password";
inline constexpr std::string_view kTimeout = "timeout";
inline constexpr std::string_view kInclude = "include";
inline constexpr std::string_view kExclude = "exclude";
inline constexpr std::string_view kSize = "size";
inline constexpr std::string_view kModified = "modified";
inline constexpr std::string_view kPassive = "passive";
inline constexpr std::string_view kOverwrite = "overwrite";
inline constexpr std::string_view kTest = "test";
inline constexpr std::string_view kHelp = "help";

/// Tested in this order; the first one without a value is reported.
inline constexpr std::array<std::string_view, 5> requiredOptions = {kHost, kRemote, kLocal, kUsername, kPassword};

}  // namespace tollbrook
