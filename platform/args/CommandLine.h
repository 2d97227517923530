#pragma once
// A command-line parser that knows no option in advance and never fails.
//
// Arguments are taken in order:
// - "--name", "--name=value", "--name:value" name one option; the name ends
//   at the first "=" or ":".
// - "-abc", "-abc=value" name one option per character (a, b, c).
// - A non-empty text after that first "=" or ":" is a value of the option
//   named last; "--port=" names port without a value. "-=x" names nothing,
//   so x goes to the option named before; "--=x" names the empty name.
// - Any other argument is a value of the option named last before it;
//   before the first option, of the option with the empty name.
// - An argument that is only "-" or "--" adds nothing; an empty one is an
//   empty value.
// Names are case-sensitive; naming an option again keeps its values.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::args {

class CommandLine {
 public:
  /// Adds the options and values of `arguments` to those already stored.
  void parse(const std::vector<std::string>& arguments);

  /// The first value of the option, or the empty text when it was not named
  /// or named without a value.
  std::string firstValue(std::string_view name) const;

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
};

}  // namespace platform::args
