/*
 * Gives the table-driven regular-expression tests values they can compare. thrownBy runs a call
 * and records what it threw as a Thrown. spans flattens a backtracking or DFA match into start/end
 * pairs, and returns an empty vector when there was no match. show and the printers make a failure
 * message tell a null text from an empty one and name each exception kind. The anonymous-namespace
 * environment registers itself during static initialisation, so gtest calls initTemplateEscapes
 * once before any test runs.
 */
#include "tests/vetch/RegExpTesting.h"

#include <gtest/gtest.h>

namespace regexptest {

using vetch::text::pcre::CompileTimeException;
using vetch::text::pcre::ExecuteTimeException;
using vetch::text::pcre::RegException;

std::ostream& operator<<(std::ostream& out, const Thrown& thrown) {
  // Indexed by Thrown::Kind, so the five entries must stay in the enum's order; for example a
  // compile error prints as CompileTimeException "m" code 12 offset 4.
  static const char* const kinds[] = {"nothing", "RegException", "CompileTimeException", "ExecuteTimeException",
                                      "another exception"};
  out << kinds[thrown.kind];
  if (thrown.kind != Thrown::kNothing) out << " \"" << thrown.message << "\"";
  if (thrown.kind == Thrown::kCompile || thrown.kind == Thrown::kExecute) out << " code " << thrown.code;
  if (thrown.kind == Thrown::kCompile) out << " offset " << thrown.offset;
  return out;
}

// Handlers are tried in the order written, so the more specific classes come first; an exception
// not derived from std::exception is not caught here.
Thrown thrownBy(const std::function<void()>& call) {
  try {
    call();
  } catch (const CompileTimeException& e) {
    return compile(e.message(), e.errorCode(), e.errorOffset());
  } catch (const ExecuteTimeException& e) {
    return execute(e.message(), e.errorCode());
  } catch (const RegException& e) {
    return reg(e.message());
  } catch (const std::exception& e) {
    return {Thrown::kOther, e.what(), 0, 0};
  }
  return nothing();
}

Spans spans(const std::optional<vetch::text::pcre::RegMatch>& match) {
  Spans result;
  if (!match) return result;
  for (int group = 0; group <= match->regexp().groupCount(); ++group) {
    result.emplace_back(match->start(group), match->end(group));
  }
  return result;
}

Spans spans(const std::optional<vetch::text::pcre::RegDfaMatch>& match) {
  Spans result;
  if (!match) return result;
  for (int index = 0; index < match->count(); ++index) result.emplace_back(match->start(index), match->end(index));
  return result;
}

std::string show(const vetch::text::pcre::OptionalText& text) {
  if (!text) return "null";
  std::string shown = "\"";
  shown.append(*text).append("\"");
  return shown;
}

}  // namespace regexptest

namespace vetch::text::pcre {
void PrintTo(const RegTInst& instruction, std::ostream* out) {
  *out << "{kind " << instruction.kind << ", \"" << instruction.text << "\", " << instruction.number << "}";
}
}  // namespace vetch::text::pcre

namespace {
// The module start-up that every run of the tool performs.
class TemplateEscapes : public ::testing::Environment {
 public:
  void SetUp() override { vetch::text::pcre::initTemplateEscapes(); }
};
const auto* const escapes = ::testing::AddGlobalTestEnvironment(new TemplateEscapes);
}  // namespace
