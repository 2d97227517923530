/*
 * Creates a top-level window that is never shown and serves as the owner of error message boxes.
 * Its class uses the default window procedure and is registered on each construction. An error
 * saying the class already exists is accepted, so more than one shell can be created. Destroying
 * the shell destroys the window.
 */
#include "platform/ui/Shell.h"

#include <string>

#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace platform::ui {
namespace {

constexpr wchar_t kClassName[] = L"TollbrookShell";

void registerShellClass() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  // GetLastError is read right after the failed call, before any other call can change it.
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw vetch::core::Win32Exception("RegisterClassEx: " + vetch::sys::win32::systemMessage(GetLastError()));
  }
}

}  // namespace

Shell::Shell() {
  registerShellClass();
  window_ = CreateWindowExW(0, kClassName, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) {
    throw vetch::core::Win32Exception("CreateWindowEx: " + vetch::sys::win32::systemMessage(GetLastError()));
  }
}

Shell::~Shell() { DestroyWindow(window_); }

void showErrorBox(const Shell& owner, std::string_view text, std::optional<std::string_view> title) {
  // Both texts are converted to UTF-16 lossily, so malformed UTF-8 still produces a box.
  const std::wstring text16 = vetch::text::toUtf16Lossy(text);
  const std::wstring title16 = title ? vetch::text::toUtf16Lossy(*title) : std::wstring();
  // Without a title a null caption is passed, and MessageBoxW then uses its default caption. A
  // given title, even an empty one, is used as it is.
  MessageBoxW(owner.handle(), text16.c_str(), title ? title16.c_str() : nullptr, MB_OK | MB_ICONERROR | MB_APPLMODAL);
}

}  // namespace platform::ui
