/*
 * Converts the UTF-8 arguments to NUL-terminated UTF-16 and hands them to ShellExecuteW.
 * openMaximized uses this with the default verb and no parameters or directory.
 */
#include "vetch/sys/win32/Shell32.h"

#include <shellapi.h>

#include "vetch/text/Unicode.h"

namespace vetch::sys::win32 {

std::intptr_t shellExecute(HWND window, std::string_view operation, std::string_view file,
                           std::string_view parameters, std::string_view directory, int showCommand) {
  // The converted buffers are held in locals so that the pointers passed to ShellExecuteW stay
  // valid until it returns.
  const text::Utf16z directory16 = text::toUtf16z(directory);
  const text::Utf16z parameters16 = text::toUtf16z(parameters);
  const text::Utf16z file16 = text::toUtf16z(file);
  const text::Utf16z operation16 = text::toUtf16z(operation);
  HINSTANCE result =
      ShellExecuteW(window, operation16.get(), file16.get(), parameters16.get(), directory16.get(), showCommand);
  return reinterpret_cast<std::intptr_t>(result);
}

void openMaximized(std::string_view target) { shellExecute(nullptr, {}, target, {}, {}, SW_SHOWMAXIMIZED); }

}  // namespace vetch::sys::win32
