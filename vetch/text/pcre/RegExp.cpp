/*
 * Compiles a pattern once into a Code block held by shared_ptr, optionally studies it, and runs it
 * with pcre_exec or pcre_dfa_exec. Each search first narrows its window with windowEnd and
 * checkStart. It builds its result object before the call so that PCRE writes into that object's
 * offsets vector. A Utf8Check passed between calls records a subject and end that PCRE has already
 * validated, so later searches of the same bytes may skip the UTF-8 check. iterate and dfaIterate
 * only validate and hand the window to the iterator types.
 */
#include "vetch/text/pcre/RegExp.h"

#include <pcre.h>

#include <limits>

#include "vetch/text/pcre/Common.h"

namespace vetch::text::pcre {

CompileTimeException::CompileTimeException(std::int32_t errorCode, std::string message, std::int32_t errorOffset)
    : RegException(std::move(message)), errorCode_(errorCode), errorOffset_(errorOffset) {}

ExecuteTimeException::ExecuteTimeException(std::int32_t errorCode, std::string message)
    : RegException(std::move(message)), errorCode_(errorCode) {}

// Null, as PCRE's error text can be, gives an empty view.
std::string_view fromCString(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// Owns PCRE's compiled pattern and study data; copying is deleted so that each block is freed by
// one destructor.
struct RegExp::Code {
  ::pcre* compiled = nullptr;
  ::pcre_extra* studyData = nullptr;
  std::string pattern;
  std::int32_t options = 0;
  std::int32_t groupCount = 0;
  // Whether the compiled pattern is in UTF-8 mode, by the compile options or
  // by (*UTF8) or (*UTF) at its start: PCRE then checks every subject.
  bool utf8 = false;

  Code() = default;
  Code(const Code&) = delete;
  Code& operator=(const Code&) = delete;
  ~Code() {
    if (compiled) ::pcre_free(compiled);
    // Study data is a plain block as long as PCRE is built without JIT.
    if (studyData) ::pcre_free(studyData);
  }
};

// code_ is never null: a RegExp that was not compiled holds a Code whose compiled pointer is null.
RegExp::RegExp() : code_(std::make_shared<Code>()) {}

RegExp::RegExp(std::string_view pattern, std::int32_t options) : RegExp() { compile(pattern, options); }

std::string RegExp::pattern() const { return code_->pattern; }
std::int32_t RegExp::options() const { return code_->options; }
std::int32_t RegExp::groupCount() const { return code_->groupCount; }

void RegExp::compile(std::string_view pattern, std::int32_t options) {
  if (code_->compiled) throw RegException("Can compile only once");
  if (pattern.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw RegException("Pattern longer than 2147483647 bytes");
  }
  // pcre_compile2 reads a NUL-terminated string, which a string_view need not be.
  const std::string terminated(pattern);
  int errorCode = 0;
  const char* errorText = nullptr;
  int errorOffset = 0;
  code_->compiled = ::pcre_compile2(terminated.c_str(), options, &errorCode, &errorText, &errorOffset, nullptr);
  // On failure compiled stays null and pattern unset, so compile may be called again.
  if (!code_->compiled) throw CompileTimeException(errorCode, std::string(fromCString(errorText)), errorOffset);
  code_->pattern = terminated;
  ::pcre_fullinfo(code_->compiled, code_->studyData, PCRE_INFO_CAPTURECOUNT, &code_->groupCount);
  unsigned long effective = 0;
  ::pcre_fullinfo(code_->compiled, nullptr, PCRE_INFO_OPTIONS, &effective);
  code_->utf8 = (effective & PCRE_UTF8) != 0;
}

// Old study data is freed before the new block is stored, even when the study then throws; a null
// result from pcre_study also replaces it.
void RegExp::study() {
  const char* errorText = nullptr;
  ::pcre_extra* data = ::pcre_study(code_->compiled, 0, &errorText);
  if (code_->studyData) ::pcre_free(code_->studyData);
  code_->studyData = data;
  if (errorText) throw CompileTimeException(-1, std::string(fromCString(errorText)), -1);
}

std::int32_t RegExp::groupIndex(std::string_view name) const {
  const std::string terminated(name);
  // Gives PCRE's negative error code for a name the pattern does not define.
  return ::pcre_get_stringnumber(code_->compiled, terminated.c_str());
}

namespace detail {

std::int32_t Utf8Check::pcreOptions(bool utf8, std::string_view subject, std::int32_t start, std::int32_t end,
                                    std::int32_t options) const {
  // The check is skipped only for a UTF-8 pattern that searches the very bytes, with the same end,
  // that a search already passed.
  if (!utf8 || subject.data() != checkedBytes_ || end != checkedEnd_) return options;
  // PCRE refuses a start inside a character (-11) after its check of the
  // bytes: such a start keeps the check, and so the refusal.
  const bool insideCharacter =
      start > 0 && start < end && (static_cast<unsigned char>(subject[static_cast<std::size_t>(start)]) & 0xC0) == 0x80;
  return insideCharacter ? options : options | PCRE_NO_UTF8_CHECK;
}

}  // namespace detail

std::optional<RegMatch> RegExp::match(std::string_view subject, std::int32_t start, std::int32_t end,
                                      std::int32_t options) const {
  detail::Utf8Check alone;
  return match(subject, start, end, options, alone);
}

std::optional<RegMatch> RegExp::match(std::string_view subject, std::int32_t start, std::int32_t end,
                                      std::int32_t options, detail::Utf8Check& check) const {
  // Lowest 0: an end of 0 stays 0, an empty window, while a negative end means the whole subject.
  const std::int32_t searchEnd = windowEnd(subject, end, 0);
  checkStart(start, searchEnd);
  // Built first because PCRE fills its offsets_ vector as the output buffer.
  RegMatch found(*this, subject, start, searchEnd, options);
  const int result = ::pcre_exec(code_->compiled, code_->studyData, subjectBytes(subject), searchEnd, start,
                                 check.pcreOptions(code_->utf8, subject, start, searchEnd, options),
                                 found.offsets_.data(), static_cast<int>(found.offsets_.size()));
  // PCRE validates UTF-8 before matching, so no match still means the bytes passed.
  if (result == PCRE_ERROR_NOMATCH) {
    check.passed(subject, searchEnd);
    return std::nullopt;
  }
  if (result < 0) throw ExecuteTimeException(result, "PCRE Execute Time Exception");
  check.passed(subject, searchEnd);
  return found;
}

std::optional<RegDfaMatch> RegExp::dfaMatch(std::string_view subject, std::int32_t maxMatches, std::int32_t start,
                                            std::int32_t end, std::int32_t options, bool allowOverflow) const {
  detail::Utf8Check alone;
  return dfaMatch(subject, maxMatches, start, end, options, allowOverflow, alone);
}

std::optional<RegDfaMatch> RegExp::dfaMatch(std::string_view subject, std::int32_t maxMatches, std::int32_t start,
                                            std::int32_t end, std::int32_t options, bool allowOverflow,
                                            detail::Utf8Check& check) const {
  const std::int32_t searchEnd = windowEnd(subject, end, 0);
  checkStart(start, searchEnd);
  checkMaxMatches(maxMatches);
  // PCRE's working space for the DFA matcher, 1000 ints on the stack.
  int workspace[1000] = {};
  RegDfaMatch found(maxMatches, *this, subject, start, searchEnd, options);
  // Study data is for the backtracking matcher only.
  const int result = ::pcre_dfa_exec(code_->compiled, nullptr, subjectBytes(subject), searchEnd, start,
                                     check.pcreOptions(code_->utf8, subject, start, searchEnd, options),
                                     found.offsets_.data(), static_cast<int>(found.offsets_.size()), workspace,
                                     static_cast<int>(std::size(workspace)));
  // -1 and above means PCRE went past its UTF-8 check: a match, an overflow or no match.
  if (result >= PCRE_ERROR_NOMATCH) check.passed(subject, searchEnd);
  if (result > 0) {
    // result is the number of alternatives found, the longest first.
    found.count_ = result;
    return found;
  }
  if (result == 0) {
    // Overflow means more alternatives than the offsets hold; found is returned with the offsets
    // PCRE filled, and count_ is not set here.
    if (allowOverflow) return found;
    throw ExecuteTimeException(0, "DFA Match List Overflow");
  }
  if (result == PCRE_ERROR_NOMATCH) return std::nullopt;
  throw ExecuteTimeException(result, "PCRE DFA Exception");
}

RegIter RegExp::iterate(std::string_view subject, std::int32_t start, std::int32_t end,
                        std::int32_t options) const {
  // Lowest 1: unlike match, an end of 0 also means the whole subject, so a length of 8 and end 0
  // give 8.
  const std::int32_t searchEnd = windowEnd(subject, end, 1);
  checkStart(start, searchEnd);
  return RegIter(*this, subject, start, searchEnd, options);
}

RegDfaIter RegExp::dfaIterate(std::string_view subject, std::int32_t maxMatches, std::int32_t start,
                              std::int32_t end, std::int32_t options) const {
  const std::int32_t searchEnd = windowEnd(subject, end, 1);
  checkStart(start, searchEnd);
  checkMaxMatches(maxMatches);
  return RegDfaIter(*this, subject, maxMatches, start, searchEnd, options);
}

}  // namespace vetch::text::pcre
