/*
 * Wraps Win32 calls that take or give UTF-16, so that callers deal only in UTF-8 strings. Buffers
 * that the system allocates for FormatMessageW's text and CommandLineToArgvW's array are held by a
 * UniqueResource that calls LocalFree on every return path. formatMessage serves both the system
 * lookup and the module message lookup.
 */
#include "vetch/sys/win32/Wrapper.h"

#include <vector>

#include "vetch/sys/win32/Resource.h"
#include "vetch/text/Unicode.h"

#include <shellapi.h>

namespace vetch::sys::win32 {
namespace {

HLOCAL freeLocal(HLOCAL memory) { return LocalFree(memory); }

// Texts in the user's default language, as the system shows its own.
constexpr DWORD kUserDefaultLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);

std::optional<std::string> formatMessage(DWORD source, HMODULE module, unsigned long code) {
  wchar_t* buffer = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer,
  // hence the cast of &buffer. Inserts are ignored because no arguments are passed.
  const DWORD units = FormatMessageW(source | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS, module,
                                     code, kUserDefaultLanguage, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const UniqueResource<HLOCAL, freeLocal> owner(buffer);
  if (units == 0) return std::nullopt;
  std::wstring_view message(buffer, units);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.remove_suffix(1);
  return text::fromUtf16(message);
}

}  // namespace

std::vector<std::string> commandLineArguments() {
  int count = 0;
  const UniqueResource<wchar_t**, freeLocal> split(CommandLineToArgvW(GetCommandLineW(), &count));
  std::vector<std::string> arguments;
  // A null result from CommandLineToArgvW yields an empty list.
  for (int i = 0; split && i < count; ++i) arguments.push_back(text::fromUtf16z(split.get()[i]));
  return arguments;
}

std::string moduleFileName(HMODULE module) {
  wchar_t buffer[MAX_PATH];
  const DWORD units = GetModuleFileNameW(module, buffer, MAX_PATH);
  return text::fromUtf16(std::wstring_view(buffer, units));
}

bool sleepMs(std::uint32_t milliseconds) {
  Sleep(milliseconds);
  return true;
}

std::optional<std::string> expandEnvironment(std::string_view source) {
  const text::Utf16z terminated = text::toUtf16z(source);
  // Without a buffer, the returned size includes the terminating NUL, so the vector has room for
  // the whole expansion plus its terminator.
  const DWORD size = ExpandEnvironmentStringsW(terminated.get(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::vector<wchar_t> buffer(size);
  ExpandEnvironmentStringsW(terminated.get(), buffer.data(), size);
  // The buffer need not be terminated if the environment changed between the calls.
  const std::wstring_view units(buffer.data(), buffer.size());
  return text::fromUtf16(units.substr(0, units.find(L'\0')));
}

std::optional<std::string> findSystemMessage(unsigned long code) {
  return formatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code);
}

std::string systemMessage(unsigned long code) {
  // A code with no system text, such as 12345, gives "Error 12345".
  return findSystemMessage(code).value_or("Error " + std::to_string(code));
}

std::optional<std::string> moduleMessage(HMODULE module, unsigned long code) {
  return formatMessage(FORMAT_MESSAGE_FROM_HMODULE, module, code);
}

}  // namespace vetch::sys::win32
