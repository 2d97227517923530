/*
 * Keeps the test browser's process-wide state behind free functions: the settings parsed once from
 * the command line, per-method answer counters, the record file, and the set of live tracked
 * objects. Tracked adds and removes names in that set. Together with creationAnswered, that set
 * decides when the all-released event is set, and serve waits on that event.
 */
#include "tests/support/testbrowser/Server.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <set>

#include "vetch/core/Exception.h"
#include "vetch/sys/win32/Handles.h"
#include "vetch/sys/win32/Wrapper.h"
#include "vetch/text/Unicode.h"

namespace testbrowser {
namespace {

constexpr std::size_t kShownUnits = 100;

// Filled only by loadSettings before serving starts and only read afterwards, so it takes no lock;
// std::less<> lets find take a string_view.
std::map<std::string, std::string, std::less<>> settings;

std::mutex answersLock;
std::map<std::string, std::size_t> answersGiven;

std::mutex recordLock;
vetch::sys::win32::FileHandle recordFile;

std::mutex objectsLock;
std::set<std::string> alive;
// Only ever grows, so each name is unique in the run.
int objectsMade = 0;
int creationsAnswered = 0;

// Callers hold objectsLock. With creates=2, releasing the first Browser does not end the server
// while only one request has been answered.
void endWhenAllReleased() {
  const int wanted = std::stoi(setting("creates").value_or("1"));
  if (alive.empty() && creationsAnswered >= wanted) SetEvent(allReleasedEvent());
}

}  // namespace

void loadSettings() {
  const std::vector<std::string> arguments = vetch::sys::win32::commandLineArguments();
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::size_t equals = arguments[i].find('=');
    if (equals == std::string::npos) throw vetch::core::Exception("not key=value: " + arguments[i]);
    // Split at the first equals sign, so a value may itself hold one; a repeated key keeps its
    // last value.
    settings[arguments[i].substr(0, equals)] = arguments[i].substr(equals + 1);
  }
}

std::optional<std::string> setting(std::string_view key) {
  const auto found = settings.find(key);
  if (found == settings.end()) return std::nullopt;
  return found->second;
}

HRESULT answerFor(std::string_view method) {
  const std::optional<std::string> answers = setting("answer." + std::string(method));
  if (!answers) return S_OK;
  std::size_t call;
  {
    std::lock_guard<std::mutex> hold(answersLock);
    call = answersGiven[std::string(method)]++;
  }
  // The n-th call gets the n-th answer of the list; the last one repeats.
  std::size_t from = 0;
  // With answer.Stop=1,2,3, call number 4 skips two commas, finds no third and stops at 3, while
  // call 0 gets 1.
  for (std::size_t comma; call > 0 && (comma = answers->find(',', from)) != std::string::npos; --call) from = comma + 1;
  return static_cast<HRESULT>(std::stoul(answers->substr(from, answers->find(',', from) - from), nullptr, 0));
}

HRESULT unexpected(const char* method) {
  record(std::string("unexpected ") + method);
  return E_NOTIMPL;
}

void openRecord() {
  const std::optional<std::string> path = setting("record");
  if (!path) throw vetch::core::Exception("no record setting");
  recordFile.reset(CreateFileW(vetch::text::toUtf16(*path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!recordFile) throw vetch::core::Exception("cannot create the record file " + *path);
}

void record(std::string_view line) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const std::string text = std::to_string(now.QuadPart) + " " + std::string(line) + "\n";
  std::lock_guard<std::mutex> hold(recordLock);
  DWORD written = 0;
  WriteFile(recordFile.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string quoted(BSTR text) {
  if (text == nullptr) return "(null)";
  const UINT length = SysStringLen(text);
  std::size_t units = std::min<std::size_t>(length, kShownUnits);
  // Cutting after a high surrogate would split a pair, so the cut moves back one unit.
  if (units < length && IS_HIGH_SURROGATE(text[units - 1])) --units;
  std::string shown;
  try {
    shown = vetch::text::fromUtf16(std::wstring_view(text, units));
  } catch (const vetch::core::Exception&) {
    shown = "(not UTF-16)";
  }
  std::string result = "\"";
  for (const char c : shown) {
    // Works on UTF-8 bytes, so only ASCII controls are escaped: a tab becomes \x09.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      result += escaped;
    } else {
      result += c;
    }
  }
  result += "\"";
  if (length > kShownUnits) result += "...(" + std::to_string(length) + " units)";
  return result;
}

void creationAnswered() {
  std::lock_guard<std::mutex> hold(objectsLock);
  ++creationsAnswered;
  endWhenAllReleased();
}

HANDLE allReleasedEvent() {
  // Manual-reset and made on the first call, so once set it stays set for the wait in serve.
  static const vetch::sys::win32::UniqueHandle allReleased(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  return allReleased.get();
}

void recordLeaks() {
  std::lock_guard<std::mutex> hold(objectsLock);
  for (const std::string& name : alive) record("leak " + name);
}

Tracked::Tracked(std::string_view kind) {
  {
    std::lock_guard<std::mutex> hold(objectsLock);
    name_ = std::string(kind) + "#" + std::to_string(++objectsMade);
    alive.insert(name_);
  }
  record("made " + name_);
}

Tracked::~Tracked() {
  // Recorded before the name leaves the set, so the gone line comes before any end line it causes.
  record("gone " + name_);
  std::lock_guard<std::mutex> hold(objectsLock);
  alive.erase(name_);
  endWhenAllReleased();
}

}  // namespace testbrowser
