#pragma once
// Regular expressions over PCRE 8.x: compiled patterns, matches and their
// groups, match iterators, results of PCRE's DFA matcher, and replacement
// templates.
//
// Texts are UTF-8 bytes. Every offset is a byte offset from the first byte of
// the whole subject, never from the start of a search window. A subject stays
// the caller's: matches, iterators and the texts they answer are views into
// it, so it must outlive them. Every result keeps the expression that made it
// alive, so no result can outlive the compiled pattern it reads.
//
// Option words are PCRE's own option bits, handed to PCRE unchanged, with one
// exception: a search that follows another one over the same subject in a
// walk (matchAll, split, replace, an iterator, a template's parse) adds
// PCRE_NO_UTF8_CHECK where PCRE's check of the subject is known to pass (see
// detail::Utf8Check), which changes no answer. A result's options() are the
// caller's, without it. The subject must not change during such a walk.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vetch/core/Exception.h"

namespace vetch::text::pcre {

/// A text that may be null: no text at all, told apart from the empty text.
using OptionalText = std::optional<std::string_view>;

/// Every failure of this module.
class RegException : public core::Exception {
 public:
  using Exception::Exception;
};

/// A pattern PCRE would not compile (code and offset are PCRE's), or a
/// failed study (code and offset -1).
class CompileTimeException : public RegException {
 public:
  CompileTimeException(std::int32_t errorCode, std::string message, std::int32_t errorOffset);
  std::int32_t errorCode() const noexcept { return errorCode_; }
  std::int32_t errorOffset() const noexcept { return errorOffset_; }

 private:
  std::int32_t errorCode_;
  std::int32_t errorOffset_;
};

/// An error of PCRE during a search (its negative result), or a DFA result
/// list that overflowed (code 0).
class ExecuteTimeException : public RegException {
 public:
  ExecuteTimeException(std::int32_t errorCode, std::string message);
  std::int32_t errorCode() const noexcept { return errorCode_; }

 private:
  std::int32_t errorCode_;
};

namespace detail {
/// PCRE's offset vector, zero when made. It lies inside its result object
/// when small (up to three groups, or six DFA alternatives), so that a search
/// allocates nothing besides its result; a larger one is on the heap.
class OffsetVector {
 public:
  explicit OffsetVector(std::size_t size) : size_(size) {
    if (size > kInline) heap_.assign(size, 0);
  }
  int* data() { return size_ > kInline ? heap_.data() : inline_.data(); }
  const int* data() const { return size_ > kInline ? heap_.data() : inline_.data(); }
  std::size_t size() const { return size_; }
  int operator[](std::size_t index) const { return data()[index]; }

 private:
  static constexpr std::size_t kInline = 12;
  std::array<int, kInline> inline_{};
  std::vector<int> heap_;
  std::size_t size_;
};
}  // namespace detail

class RegMatch;
class RegIter;
class RegDfaMatch;
class RegDfaIter;
class RegTemplate;

namespace detail {
/// What a walk of successive searches over one subject (matchAll, split,
/// replace, an iterator's steps, a template's parse) knows of PCRE's UTF-8
/// check, which reads the whole subject up to the window's end on every
/// search: once a search of the walk has answered (a match or none), the
/// bytes are valid UTF-8, and a later search over the same bytes to the same
/// end, from a start on a character boundary, would pass the check again.
/// Such a search is given PCRE_NO_UTF8_CHECK, and so answers exactly as it
/// would with the check, only without reading the subject again. The bytes
/// must not change during the walk.
class Utf8Check {
 public:
  /// PCRE's options for a search of `subject` up to `end` from `start` by a
  /// UTF-8 pattern (`utf8`): `options`, with PCRE_NO_UTF8_CHECK added where
  /// the check is known to pass.
  std::int32_t pcreOptions(bool utf8, std::string_view subject, std::int32_t start, std::int32_t end,
                           std::int32_t options) const;
  /// A search of `subject` up to `end` has answered without an error.
  void passed(std::string_view subject, std::int32_t end) {
    checkedBytes_ = subject.data();
    checkedEnd_ = end;
  }
  /// Forgets: the next search checks again.
  void reset() { checkedEnd_ = -1; }

 private:
  const char* checkedBytes_ = nullptr;
  std::int32_t checkedEnd_ = -1;
};
}  // namespace detail

/// One pattern, compiled at most once. Copies are further handles on the same
/// expression (as every result's regexp() is): a compile or study through one
/// is seen through all of them.
///
/// Search windows: an end offset at or beyond the subject's length stands for
/// the length, and so does one below 0 (match, dfaMatch) or below 1 (iterate,
/// dfaIterate). Nothing after the end exists for the search; bytes before the
/// start offset stay visible to lookbehind, and '^' holds only at offset 0.
/// A start offset outside 0..end, or a subject longer than 2147483647 bytes,
/// is refused with RegException before PCRE sees it.
class RegExp {
 public:
  /// An uncompiled expression; searching it fails with PCRE's null code, -2.
  RegExp();
  /// Compiles at once; throws as compile().
  RegExp(std::string_view pattern, std::int32_t options);
  RegExp(const RegExp&) = default;
  RegExp& operator=(const RegExp&) = default;

  /// A copy of the pattern; empty until a compile succeeds.
  std::string pattern() const;
  /// Always 0: the compile options are not kept.
  std::int32_t options() const;
  /// Capture groups of the compiled pattern; 0 before a compile.
  std::int32_t groupCount() const;

  /// A NUL inside the pattern ends it for PCRE. Throws RegException "Can
  /// compile only once" when already compiled, CompileTimeException with
  /// PCRE's text, code and offset when PCRE refuses (and the expression may
  /// then be compiled again).
  void compile(std::string_view pattern, std::int32_t options);
  /// Lets PCRE study the pattern for faster backtracking searches; a later
  /// call replaces the study data. PCRE's error as CompileTimeException(-1, text, -1).
  void study();
  /// The number of the named group; PCRE's negative code (-7) for a name the
  /// pattern lacks.
  std::int32_t groupIndex(std::string_view name) const;

  /// One search of the window; nothing when there is no match. PCRE's errors
  /// as ExecuteTimeException "PCRE Execute Time Exception".
  std::optional<RegMatch> match(std::string_view subject, std::int32_t start, std::int32_t end,
                                std::int32_t options) const;
  /// Every successive match of the whole subject. A match that ends where its
  /// search began (an empty one) throws RegException "Unlimited iteration",
  /// as in split and replace.
  std::vector<RegMatch> matchAll(std::string_view subject, std::int32_t options) const;
  /// An iterator over the window; nothing is searched until next().
  RegIter iterate(std::string_view subject, std::int32_t start, std::int32_t end,
                  std::int32_t options) const;
  /// The pieces between successive matches, each followed by the texts of
  /// that match's groups 1 to groupCount() (null for a group that did not
  /// take part): matches x (1 + groupCount()) + 1 entries.
  std::vector<OptionalText> split(std::string_view subject, std::int32_t options) const;

  /// Gives the text that takes the place of one whole match.
  using Replacer = std::function<std::string(const RegMatch&)>;
  /// A new text with every successive match replaced by the callback's
  /// answer; the callback sees the matches in subject order.
  std::string replace(std::string_view subject, const Replacer& replacer, std::int32_t options) const;
  /// Each match replaced by the template's expansion for it.
  std::string replace(std::string_view subject, const RegTemplate& replacement, std::int32_t options) const;
  /// The template text is parsed before any search, so its errors come first.
  std::string replace(std::string_view subject, std::string_view templateText, std::int32_t options) const;

  /// One search with PCRE's DFA matcher, holding up to maxMatches (at least
  /// 1) alternatives found at one position, longest first; nothing when there
  /// is no match. When more alternatives exist, the longest maxMatches are
  /// kept if allowOverflow, else ExecuteTimeException(0, "DFA Match List
  /// Overflow"). PCRE's errors as ExecuteTimeException "PCRE DFA Exception";
  /// among them -21 for a search that would take the matcher, which calls
  /// itself for recursions, assertions and atomic groups, within 32 KiB of
  /// the end of the calling thread's stack (a bound of our build of PCRE).
  std::optional<RegDfaMatch> dfaMatch(std::string_view subject, std::int32_t maxMatches, std::int32_t start,
                                      std::int32_t end, std::int32_t options, bool allowOverflow) const;
  /// An iterator of DFA results over the window (overflow always allowed).
  RegDfaIter dfaIterate(std::string_view subject, std::int32_t maxMatches, std::int32_t start,
                        std::int32_t end, std::int32_t options) const;

 private:
  friend class RegIter;
  friend class RegDfaIter;
  friend class RegTemplate;
  // match() and dfaMatch() as one search of a walk (see detail::Utf8Check).
  std::optional<RegMatch> match(std::string_view subject, std::int32_t start, std::int32_t end, std::int32_t options,
                                detail::Utf8Check& check) const;
  std::optional<RegDfaMatch> dfaMatch(std::string_view subject, std::int32_t maxMatches, std::int32_t start,
                                      std::int32_t end, std::int32_t options, bool allowOverflow,
                                      detail::Utf8Check& check) const;
  // The walk of matchAll, split and replace over the whole subject.
  template <class Use>
  std::int32_t eachMatch(std::string_view subject, std::int32_t options, Use use) const;

  struct Code;
  std::shared_ptr<Code> code_;
};

namespace detail {
/// What every match, DFA result and iterator remembers of its search.
class Search {
 public:
  const RegExp& regexp() const noexcept { return regexp_; }
  std::int32_t options() const noexcept { return options_; }
  /// The caller's subject itself, not a copy.
  std::string_view subject() const noexcept { return subject_; }
  /// The start offset as the search was given it.
  std::int32_t searchStart() const noexcept { return searchStart_; }
  /// The effective end of the search window.
  std::int32_t searchEnd() const noexcept { return searchEnd_; }

 protected:
  Search(RegExp regexp, std::string_view subject, std::int32_t searchStart, std::int32_t searchEnd,
         std::int32_t options)
      : regexp_(std::move(regexp)),
        subject_(subject),
        options_(options),
        searchStart_(searchStart),
        searchEnd_(searchEnd) {}

  RegExp regexp_;
  std::string_view subject_;
  std::int32_t options_;
  std::int32_t searchStart_;
  std::int32_t searchEnd_;
};
}  // namespace detail

/// One successful search: the texts and offsets of its groups. Group 0 is the
/// whole match. Group numbers outside 0..groupCount throw RegException
/// "Group index out of range".
class RegMatch : public detail::Search {
 public:
  /// Null for a group that did not take part; a group that matched nothing
  /// is an empty view at its offset.
  OptionalText group(std::int32_t number) const;
  /// Null also for a name the pattern lacks.
  OptionalText group(std::string_view name) const;
  OptionalText operator[](std::int32_t number) const { return group(number); }
  /// -1 for a group that did not take part.
  std::int32_t start(std::int32_t number) const;
  std::int32_t end(std::int32_t number) const;
  /// A name the pattern lacks throws RegException "Error group name".
  std::int32_t start(std::string_view name) const;
  std::int32_t end(std::string_view name) const;

  std::string expand(const RegTemplate& replacement) const;
  /// Parses the template text anew on every call.
  std::string expand(std::string_view templateText) const;

 private:
  friend class RegExp;
  RegMatch(RegExp regexp, std::string_view subject, std::int32_t searchStart, std::int32_t searchEnd,
           std::int32_t options);
  std::size_t checkedGroup(std::int32_t number) const;
  std::int32_t namedGroup(std::string_view name) const;

  std::int32_t groupCount_;
  // PCRE's offset vector: start and end of group n at 2n and 2n + 1; the
  // last third is PCRE's working room.
  detail::OffsetVector offsets_;
};

/// Walks the successive matches of a window. A match that ends where its
/// search began (an empty one) throws RegException "Unlimited iteration" and
/// leaves the position where it was.
class RegIter : public detail::Search {
 public:
  /// Back to the search start. The steps from one reset (or from the
  /// iterator's making) to the next are one walk: the subject must not change
  /// during it (see detail::Utf8Check).
  void reset() {
    position_ = searchStart_;
    utf8Check_.reset();
  }
  /// The next match; nothing when there are no more (the position is then
  /// the search end).
  std::optional<RegMatch> next();
  /// Resets, then calls the callback for each match; answers the first
  /// non-zero result of the callback (the position stays after that match),
  /// or 0 after the last match.
  std::int32_t forEach(const std::function<std::int32_t(const RegMatch&)>& callback);

 private:
  friend class RegExp;
  RegIter(RegExp regexp, std::string_view subject, std::int32_t searchStart, std::int32_t searchEnd,
          std::int32_t options);

  std::int32_t position_;
  detail::Utf8Check utf8Check_;
};

/// The alternatives that PCRE's DFA matcher found at one position, longest
/// first. Indexes outside 0..count()-1 throw RegException "Match index out
/// of range".
class RegDfaMatch : public detail::Search {
 public:
  std::int32_t maxMatches() const noexcept { return maxMatches_; }
  /// Alternatives held; maxMatches() when more were found than fit.
  std::int32_t count() const noexcept { return count_; }

  std::string_view text(std::int32_t index) const;
  std::string_view operator[](std::int32_t index) const { return text(index); }
  std::int32_t start(std::int32_t index) const;
  std::int32_t end(std::int32_t index) const;
  /// Calls the callback with each alternative's text in turn; answers its
  /// first non-zero result, or 0 after the last.
  std::int32_t forEach(const std::function<std::int32_t(std::string_view)>& callback) const;

 private:
  friend class RegExp;
  RegDfaMatch(std::int32_t maxMatches, RegExp regexp, std::string_view subject, std::int32_t searchStart,
              std::int32_t searchEnd, std::int32_t options);
  std::size_t checkedIndex(std::int32_t index) const;

  // Start and end of alternative i at 2i and 2i + 1.
  detail::OffsetVector offsets_;
  std::int32_t maxMatches_;
  std::int32_t count_;
};

/// Walks successive DFA results of a window, as RegIter does matches; a step
/// moves to the end of the longest alternative.
class RegDfaIter : public detail::Search {
 public:
  /// As RegIter::reset.
  void reset() {
    position_ = searchStart_;
    utf8Check_.reset();
  }
  std::optional<RegDfaMatch> next();
  std::int32_t forEach(const std::function<std::int32_t(const RegDfaMatch&)>& callback);

 private:
  friend class RegExp;
  RegDfaIter(RegExp regexp, std::string_view subject, std::int32_t maxMatches, std::int32_t searchStart,
             std::int32_t searchEnd, std::int32_t options);

  std::int32_t maxMatches_;
  std::int32_t position_;
  detail::Utf8Check utf8Check_;
};

/// One instruction of a replacement template.
struct RegTInst {
  static constexpr std::int32_t kLiteral = 0;
  static constexpr std::int32_t kGroupNumber = 1;
  static constexpr std::int32_t kGroupName = 2;

  std::int32_t kind = kLiteral;
  /// The literal bytes, or the group name.
  std::string text;
  std::int32_t number = 0;

  friend bool operator==(const RegTInst&, const RegTInst&) = default;
};

/// What a match is replaced by: literal text and references to the match's
/// groups, by number or by name.
///
/// Template syntax (parse): \g<name>, \g(digits), \1 to \99 (two digits at
/// most: \123 is group 12 then "3"), \x{1 to 8 hex digits}, \x and 1 or 2 hex
/// digits, \c and a letter (control byte 1 to 26), \a \b \t \v \f \n \r \e,
/// and a backslash before any other character stands for that character.
/// Each escape is an instruction of its own. A backslash at the end, or
/// before a line feed, stays literal.
///   - A hexadecimal value is written as UTF-8 (the original six-byte form,
///     up to 0x7FFFFFFF); a value of 0x80000000 or more, which has no such
///     form, gives U+FFFD. With utf8 false every value gives one byte, 0xFF
///     for 255 and more.
///   - An escaped character outside ASCII stands for that whole character.
///   - A group number beyond 2147483647 throws RegException "Group number
///     out of range", in parse and parseManual alike.
/// parse needs initTemplateEscapes to have run, else it throws RegException.
class RegTemplate {
 public:
  RegTemplate() = default;
  /// Parses the text with parse().
  explicit RegTemplate(std::string_view templateText);

  void addText(std::string_view text);
  void addGroup(std::int32_t number);
  void addGroup(std::string_view name);
  void clear() { instructions.clear(); }

  /// The replacement text for the match. A group that did not take part, or
  /// a name the match's pattern lacks, gives nothing; a group number beyond
  /// the pattern's throws "Group index out of range"; an instruction of
  /// another kind throws RegException "Error template instruction".
  std::string expand(const RegMatch& match) const;

  /// Appends the instructions of the text (see the class comment). A text
  /// that is not UTF-8 fails with PCRE's error, before any instruction.
  void parse(std::string_view templateText);
  /// Appends instructions by a smaller syntax: \g<name>, \g(digits), a
  /// backslash and one or two digits, the escape letters, a backslash before
  /// any other byte; no \x or \c. Literal text runs on across escapes. Throws
  /// RegException "Corrupt Template String" (a backslash or "\g" ending the
  /// text), "Invalid Group Instruction" ('\g' not followed by '<' or '('),
  /// "Invalid GI" (no digits, or not a digit, in \g(...)), "Invalid GN" (\g<>).
  void parseManual(std::string_view templateText);

  /// Hexadecimal escapes as UTF-8 (true) or as one byte (false).
  bool utf8 = true;
  std::vector<RegTInst> instructions;
};

/// The template escape pattern, 151 characters.
inline constexpr std::string_view kTemplateEscapes =
    R"(\\g<(?P<gn>\w+)>|\\g\((?P<gi>\d+)\)|\\x\{(?P<hex>[0-9a-fA-F]{1,8})\}|\\x(?P<hex2>[0-9a-fA-F]{1,2})|\\(?P<gi2>\d{1,2})|\\c(?P<ctl>[a-zA-Z])|\\(?P<chr>.))";

/// Module start-up: compiles the template escape pattern (UTF-8) and fills
/// the escape-letter map. Runs once per process among the module start-ups.
void initTemplateEscapes();

/// The bytes before the first NUL, as a view of them; null gives "".
std::string_view fromCString(const char* text);
/// Decimal or hexadecimal digits from the first byte up to the first other
/// byte, accumulated in 32 bits (eight hex digits from 8 up are negative).
std::int32_t parseDigits(std::string_view digits, bool hexadecimal);
/// One to six bytes for 0 to 0x7FFFFFFF (the original UTF-8 of ISO 10646,
/// no test for surrogates or for 0x10FFFF); U+FFFD for a negative value.
std::string encodeUtf8(std::int32_t value);
/// One byte: the value when it lies in 0..254, else 0xFF.
std::string clampToByte(std::int32_t value);

}  // namespace vetch::text::pcre
