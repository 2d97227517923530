#pragma once
// The test browser's shared state: what the test asked for, the record of
// every call it received, and the objects it has handed out and not yet seen
// released.

#include <optional>
#include <string>
#include <string_view>

#include "vetch/sys/win32/Windows.h"
#include <oleauto.h>

namespace testbrowser {

/// Reads the key=value arguments of the command line once.
void loadSettings();
/// The value of a setting, if the test gave it.
std::optional<std::string> setting(std::string_view key);
/// What a method answers: S_OK, or what the setting "answer.<method>" says,
/// a list of HRESULTs whose n-th one the n-th call gets (the last repeats).
HRESULT answerFor(std::string_view method);
/// Records a call of a method that the tool never makes and answers E_NOTIMPL.
HRESULT unexpected(const char* method);

/// Opens the record file that the "record" setting names.
void openRecord();
/// Appends one line, after the performance-counter time of the call.
void record(std::string_view line);
/// A text for the record, quoted: control characters escaped as \xNN,
/// "(null)" for a null BSTR, and long texts shortened with their length.
std::string quoted(BSTR text);

/// Counts a creation request that has been answered.
void creationAnswered();
/// Set once every object is gone after as many creation requests as the
/// "creates" setting asks for (1 when not given).
HANDLE allReleasedEvent();
/// Writes one "leak" line per object still alive.
void recordLeaks();

/// Every object that the browser hands out is Tracked: it records when it is
/// made and when it is gone, and the server ends once none is left.
class Tracked {
 public:
  explicit Tracked(std::string_view kind);
  ~Tracked();
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  /// kind#number, unique in the run.
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

}  // namespace testbrowser
