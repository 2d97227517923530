// Replacement templates: the two parsers, expansion, and the conversions
// behind the escapes.

#include <pcre.h>

#include <array>
#include <charconv>
#include <utility>

#include "vetch/text/pcre/Common.h"
#include "vetch/text/pcre/RegExp.h"

namespace vetch::text::pcre {

namespace {

// Written once by initTemplateEscapes, only read afterwards. Both start out
// empty without any code running before the start-up.
std::optional<RegExp> escapePattern;
// The byte each escape letter stands for; 0 for every other character.
std::array<char, 128> escapeLetters{};

// The byte is taken unsigned, so every byte of 128 or more, such as part of a UTF-8 character,
// falls outside the table and gives nothing. A table entry of 0 means no escape letter.
std::optional<char> escapeLetter(char letter) {
  const auto index = static_cast<unsigned char>(letter);
  if (index >= escapeLetters.size() || escapeLetters[index] == 0) return std::nullopt;
  return escapeLetters[index];
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Group numbers are read with an overflow check, so that a number too large
// for any pattern cannot wrap round to a group that exists.
std::int32_t groupNumber(std::string_view digits) {
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Only the out-of-range error becomes an exception: "2147483647" gives that number, while
  // "2147483648" throws instead of wrapping round.
  if (error == std::errc::result_out_of_range) throw RegException("Group number out of range");
  return number;
}

}  // namespace

void initTemplateEscapes() {
  // A refused pattern throws CompileTimeException before the assignment, so escapePattern is left
  // as it was.
  escapePattern = RegExp(kTemplateEscapes, PCRE_UTF8);
  constexpr std::pair<char, char> letters[] = {{'a', 7},  {'b', 8},  {'t', 9},  {'v', 11},
                                               {'f', 12}, {'n', 10}, {'r', 13}, {'e', 27}};
  for (const auto& [letter, byte] : letters) escapeLetters[static_cast<unsigned char>(letter)] = byte;
}

std::int32_t parseDigits(std::string_view digits, bool hexadecimal) {
  // The value is accumulated unsigned, so too many digits wrap modulo 2^32 instead of overflowing
  // a signed int. Reading stops at the first byte that is no digit: "12z" gives 12 and "" gives 0.
  std::uint32_t value = 0;
  for (const char c : digits) {
    std::uint32_t digit = 0;
    if (isDigit(c)) {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hexadecimal && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hexadecimal && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    value = value * (hexadecimal ? 16 : 10) + digit;
  }
  // Values of 0x80000000 and up come back negative: hex "80000000" gives -2147483648, which
  // encodeUtf8 turns into U+FFFD and clampToByte into 0xFF.
  return static_cast<std::int32_t>(value);
}

std::string encodeUtf8(std::int32_t value) {
  if (value < 0) return "\xEF\xBF\xBD";  // no form holds it: the replacement character
  auto rest = static_cast<std::uint32_t>(value);
  if (rest < 0x80) return std::string(1, static_cast<char>(rest));
  // Each further byte holds five more bits: 0x7FF needs 11 bits and two bytes, 0xFFFF needs 16
  // bits and three, and so on up to 31 bits in six.
  const std::size_t length = rest < 0x800 ? 2 : rest < 0x10000 ? 3 : rest < 0x200000 ? 4 : rest < 0x4000000 ? 5 : 6;
  // These are the lead-byte marks by length; entries 0 and 1 are never read.
  constexpr unsigned char leads[] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
  std::string bytes(length, '\0');
  // Continuation bytes are filled from the last one, six bits each, and what is left goes into the
  // lead byte. For 0xE9 this gives 0xA9, then rest 3 and lead 0xC3, so the bytes are C3 A9.
  for (std::size_t i = length - 1; i > 0; --i) {
    bytes[i] = static_cast<char>(0x80 | (rest & 0x3F));
    rest >>= 6;
  }
  bytes[0] = static_cast<char>(leads[length] | rest);
  return bytes;
}

std::string clampToByte(std::int32_t value) {
  // 255 itself also gives 0xFF, as do negatives and anything larger: 300 gives 0xFF, and 65 gives
  // 'A'.
  return std::string(1, static_cast<char>(value >= 0 && value < 255 ? value : 0xFF));
}

RegTemplate::RegTemplate(std::string_view templateText) { parse(templateText); }

void RegTemplate::addText(std::string_view text) { instructions.push_back({RegTInst::kLiteral, std::string(text), 0}); }

void RegTemplate::addGroup(std::int32_t number) { instructions.push_back({RegTInst::kGroupNumber, {}, number}); }

void RegTemplate::addGroup(std::string_view name) {
  instructions.push_back({RegTInst::kGroupName, std::string(name), 0});
}

// A group number beyond the pattern's throws from match.group. A name the pattern lacks, or a
// group that did not take part, gives nothing through value_or.
std::string RegTemplate::expand(const RegMatch& match) const {
  std::string text;
  text.reserve(128);
  for (const RegTInst& instruction : instructions) {
    switch (instruction.kind) {
      case RegTInst::kLiteral:
        appendGrowing(text, instruction.text);
        break;
      case RegTInst::kGroupNumber:
        appendGrowing(text, match.group(instruction.number).value_or(""));
        break;
      case RegTInst::kGroupName:
        appendGrowing(text, match.group(std::string_view(instruction.text)).value_or(""));
        break;
      default:
        throw RegException("Error template instruction");
    }
  }
  return text;
}

void RegTemplate::parse(std::string_view templateText) {
  // escapePattern is set only by initTemplateEscapes, so a parse before start-up throws here.
  if (!escapePattern) throw RegException("Template escapes are not initialised");
  const RegExp& escapes = *escapePattern;
  std::int32_t position = 0;
  detail::Utf8Check check;
  // The searches share one Utf8Check. The first search reads the whole template, so a text that is
  // not UTF-8 fails before any instruction is added.
  for (auto found = escapes.match(templateText, position, -1, 0, check); found;
       found = escapes.match(templateText, position, -1, 0, check)) {
    // The bytes between the previous escape and this one become one literal instruction.
    if (found->start(0) > position) addText(between(templateText, position, found->start(0)));
    // Each alternative of the escape pattern holds exactly one named group, so exactly one is set
    // here. The last branch is reached only for hex or hex2.
    if (const auto name = found->group("gn")) {
      addGroup(*name);
    } else if (const auto digits = found->group("gi")) {
      addGroup(groupNumber(*digits));
    } else if (const auto shortDigits = found->group("gi2")) {
      addGroup(groupNumber(*shortDigits));
    } else if (const auto character = found->group("chr")) {
      // In UTF-8 mode '.' takes one whole character, so only a one-byte character is looked up as
      // an escape letter. \n gives byte 10, \q gives 'q', and an escaped multi-byte character
      // stays whole. letter lives until addText has copied its byte.
      const auto letter = character->size() == 1 ? escapeLetter(character->front()) : std::nullopt;
      addText(letter ? std::string_view(&*letter, 1) : *character);
    } else if (const auto control = found->group("ctl")) {
      // Clearing bits 5 and 6 maps either case to 1 to 26: 'a' (0x61) and 'A' (0x41) give 1, and
      // 'z' gives 26.
      addText(std::string(1, static_cast<char>(control->front() & ~0x60)));
    } else {
      const auto hex = found->group("hex");
      // hex2 is set whenever hex is not, so \x{41} and \x41 both give 65, 'A'.
      const std::int32_t value = parseDigits(hex ? *hex : found->group("hex2").value_or(""), true);
      addText(utf8 ? encodeUtf8(value) : clampToByte(value));
    }
    // Every escape spans at least two bytes, so the position always moves forward.
    position = found->end(0);
  }
  // What follows the last escape becomes one literal. That includes a backslash at the end or
  // before a line feed, which no alternative matches.
  if (static_cast<std::size_t>(position) < templateText.size()) {
    addText(templateText.substr(static_cast<std::size_t>(position)));
  }
}

// This is a state machine over single bytes. pending gathers the bytes of the current instruction,
// and flush emits them by the state they were gathered in.
void RegTemplate::parseManual(std::string_view templateText) {
  enum class State { kText, kNumber, kName, kShortNumber };
  State state = State::kText;
  std::string pending;
  pending.reserve(templateText.size());
  const auto flush = [&] {
    switch (state) {
      case State::kText:
        if (!pending.empty()) addText(pending);
        break;
      case State::kNumber:
        // \g() and \g<> reach flush with nothing gathered and throw here.
        if (pending.empty()) throw RegException("Invalid GI");
        addGroup(groupNumber(pending));
        break;
      case State::kName:
        if (pending.empty()) throw RegException("Invalid GN");
        addGroup(std::string_view(pending));
        break;
      case State::kShortNumber:
        // pending holds one or two digits here, taken from the escape that entered this state.
        addGroup(groupNumber(pending));
        break;
    }
    pending.clear();
  };
  const std::size_t size = templateText.size();
  for (std::size_t i = 0; i < size; ++i) {
    char current = templateText[i];
    if (current == '\\') {
      // Unlike parse, a backslash at the very end is an error.
      if (i + 1 == size) throw RegException("Corrupt Template String");
      const char escaped = templateText[++i];
      if (escaped == 'g') {
        if (i + 1 == size) throw RegException("Corrupt Template String");
        // The text gathered so far is emitted before the group starts. The byte after the opener
        // then goes through the switch below, so \g<> meets '>' with an empty name.
        flush();
        const char opening = templateText[++i];
        if (opening != '<' && opening != '(') throw RegException("Invalid Group Instruction");
        if (i + 1 == size) throw RegException("Corrupt Template String");
        state = opening == '<' ? State::kName : State::kNumber;
        current = templateText[++i];
      } else if (isDigit(escaped)) {
        flush();
        state = State::kShortNumber;
        // The digit itself goes to the switch, which keeps at most two: \123 gives group 12, then
        // '3' starts a new text run.
        current = escaped;
      } else {
        // An escape letter stands for its control byte and any other escaped byte for itself. Both
        // join the running text, so literal text continues across escapes.
        current = escapeLetter(escaped).value_or(escaped);
      }
    }
    switch (state) {
      case State::kText:
        pending += current;
        break;
      case State::kNumber:
        if (current == ')') {
          flush();
          state = State::kText;
        } else if (isDigit(current)) {
          pending += current;
        } else {
          // Anything other than a digit or ')' inside \g(...) throws.
          throw RegException("Invalid GI");
        }
        break;
      case State::kName:
        if (current == '>') {
          flush();
          state = State::kText;
        } else {
          // Any byte but '>' joins the name, which is wider than parse's \w+.
          pending += current;
        }
        break;
      case State::kShortNumber:
        if (isDigit(current) && pending.size() < 2) {
          pending += current;
        } else {
          // A third digit or any other byte closes the number and starts a text run with that
          // byte.
          flush();
          pending += current;
          state = State::kText;
        }
        break;
    }
  }
  // This emits what the last state holds, such as text after the last escape or a trailing \12.
  flush();
}

}  // namespace vetch::text::pcre
