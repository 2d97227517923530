// A stand-in for the tool in the harness's own tests. Its arguments are
// actions, done in order:
//   write HEX          writes the bytes to standard output
//   box CAPTION TEXT   shows a modal error box owned by a hidden window, then
//                      writes "button N\r\n" with the button that closed it
//   cwd                writes the working folder
//   save NAME TEXT     writes TEXT into the file NAME beside the executable
//   echo ARGS...       writes each remaining argument in brackets
//   hang               waits for ever
//   exit N             ends with status N

#include <string>
#include <string_view>
#include <vector>

#include "vetch/sys/win32/Handles.h"
#include "vetch/sys/win32/Resource.h"
#include "vetch/sys/win32/SpecPath.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/text/Unicode.h"

#include <shellapi.h>

namespace {

using vetch::text::fromUtf16z;
using vetch::text::toUtf16;
using UniqueWindow = vetch::sys::win32::UniqueResource<HWND, DestroyWindow>;

void writeOut(std::string_view bytes) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string fromHex(std::string_view hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

std::vector<std::string> arguments() {
  int count = 0;
  wchar_t** units = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(fromUtf16z(units[i]));
  LocalFree(units);
  return args;
}

void saveBesideExecutable(const std::string& name, std::string_view text) {
  const std::wstring path = toUtf16(vetch::sys::win32::executableDirectory() + name);
  const vetch::sys::win32::FileHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD written = 0;
  WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int main() {
  const std::vector<std::string> args = arguments();
  UniqueWindow owner;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& action = args[i];
    if (action == "write") {
      writeOut(fromHex(args.at(++i)));
    } else if (action == "box") {
      if (!owner) {
        owner.reset(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
      }
      const std::wstring caption = toUtf16(args.at(++i));
      const std::wstring text = toUtf16(args.at(++i));
      const int button = MessageBoxW(owner.get(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
      writeOut("button " + std::to_string(button) + "\r\n");
    } else if (action == "cwd") {
      wchar_t folder[MAX_PATH];
      writeOut(fromUtf16z(GetCurrentDirectoryW(MAX_PATH, folder) ? folder : L""));
    } else if (action == "save") {
      const std::string& name = args.at(++i);
      saveBesideExecutable(name, args.at(++i));
    } else if (action == "echo") {
      for (++i; i < args.size(); ++i) writeOut("[" + args[i] + "]");
    } else if (action == "hang") {
      Sleep(INFINITE);
    } else if (action == "exit") {
      return std::stoi(args.at(++i));
    } else {
      writeOut("unknown action " + action);
      return 99;
    }
  }
  return 0;
}
