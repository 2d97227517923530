#pragma once
// Shared by the regular-expression tests: what a call threw, in a form that a
// table row can hold and compare, and printers for the module's values.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "vetch/text/pcre/RegExp.h"

namespace regexptest {

/// The class of what was thrown, its message and its numbers.
struct Thrown {
  enum Kind { kNothing, kReg, kCompile, kExecute, kOther };
  Kind kind = kNothing;
  std::string message;
  int code = 0;
  int offset = 0;
  friend bool operator==(const Thrown&, const Thrown&) = default;
};
std::ostream& operator<<(std::ostream& out, const Thrown& thrown);

inline Thrown nothing() { return {}; }
inline Thrown reg(std::string message) { return {Thrown::kReg, std::move(message), 0, 0}; }
inline Thrown compile(std::string message, int code, int offset) {
  return {Thrown::kCompile, std::move(message), code, offset};
}
inline Thrown execute(std::string message, int code) { return {Thrown::kExecute, std::move(message), code, 0}; }

Thrown thrownBy(const std::function<void()>& call);

/// Start and end offset of each group (or alternative); empty for no match.
using Spans = std::vector<std::pair<int, int>>;
Spans spans(const std::optional<vetch::text::pcre::RegMatch>& match);
Spans spans(const std::optional<vetch::text::pcre::RegDfaMatch>& match);

/// A text that may be null, as "null" or the quoted bytes.
std::string show(const vetch::text::pcre::OptionalText& text);

}  // namespace regexptest

namespace vetch::text::pcre {
void PrintTo(const RegTInst& instruction, std::ostream* out);
}  // namespace vetch::text::pcre
