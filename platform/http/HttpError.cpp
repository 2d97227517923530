#include "platform/http/HttpError.h"

#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/sys/win32/Wrapper.h"

namespace platform::http {
namespace {

using Library = vetch::sys::win32::UniqueResource<HMODULE, FreeLibrary>;

}  // namespace

HttpError::HttpError(unsigned long code) : Exception(errorText(code)), code_(code) {}

// Windows keeps the texts of WinHTTP's codes in winhttp.dll; Wine keeps them
// only in wininet.dll, whose codes mean the same failures.
std::string errorText(unsigned long code) {
  for (const wchar_t* name : {L"winhttp.dll", L"wininet.dll"}) {
    const Library module(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!module) continue;
    if (std::optional<std::string> text = vetch::sys::win32::moduleMessage(module.get(), code)) return *text;
  }
  return vetch::sys::win32::systemMessage(code);
}

}  // namespace platform::http
