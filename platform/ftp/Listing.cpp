/*
 * Turns folder listing data into entries. ListingSplitter cuts the arriving blocks into lines,
 * bounded in length, and hands each line to a handler; parseMlsdLine and parseListLine turn one
 * line each into an FtpFileInfo, or nothing. parseListLine picks the DOS form when the line begins
 * with a digit and the Unix form otherwise. Both forms find fields by scanning blanks, and neither
 * reads the date beyond skipping it.
 */
#include "platform/ftp/Listing.h"

#include <algorithm>
#include <utility>

#include "platform/convert/Convert.h"

namespace platform::ftp {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text is the lower-case word in any case of ASCII letters.
bool isWord(std::string_view text, std::string_view lowerWord) {
  // ranges::equal also compares lengths, so "files" does not match "file".
  return std::ranges::equal(text, lowerWord, [](char c, char lower) { return lowerAscii(c) == lower; });
}

std::size_t skipBlanks(std::string_view line, std::size_t position) {
  while (position < line.size() && line[position] == ' ') ++position;
  return position;
}

// Whether `line` holds `shape` at `position`, where "d" in the shape stands
// for any decimal digit and every other character for itself.
bool fits(std::string_view line, std::size_t position, std::string_view shape) {
  // Checks the position first, so the subtraction cannot wrap.
  if (position > line.size() || line.size() - position < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = line[position + i];
    if (shape[i] == 'd' ? !isDigit(c) : c != shape[i]) return false;
  }
  return true;
}

FtpFileType mlsdType(std::string_view value) {
  if (isWord(value, "file")) return FtpFileType::File;
  if (isWord(value, "dir")) return FtpFileType::Folder;
  if (isWord(value, "cdir")) return FtpFileType::CurrentFolder;
  if (isWord(value, "pdir")) return FtpFileType::ParentFolder;
  return FtpFileType::Other;
}

// "01-31-08  09:15PM  <DIR>  name" or "01-31-08  09:15PM  1234 name".
std::optional<FtpFileInfo> parseDosLine(std::string_view line) {
  if (line.size() < 18 || !fits(line, 0, "dd-dd-dd")) return std::nullopt;
  std::size_t position = skipBlanks(line, 8);
  // position == 8 means no blank followed the date, which the form requires.
  if (position == 8 || !fits(line, position, "dd:dd")) return std::nullopt;
  position += 5;
  if (!fits(line, position, "AM") && !fits(line, position, "PM")) return std::nullopt;
  position = skipBlanks(line, position + 2);
  // min turns npos into the line's end when the field is the last one.
  const std::size_t fieldEnd = std::min(line.find(' ', position), line.size());
  const std::string_view field = line.substr(position, fieldEnd - position);
  if (field.empty()) return std::nullopt;
  FtpFileInfo info;
  // Any field beginning with "<" is taken as a folder.
  if (field[0] == '<') {
    info.type = FtpFileType::Folder;
  } else {
    info.type = FtpFileType::File;
    // When convert::toDigits64 gives no value, the size stays kNoSize.
    info.size = convert::toDigits64(field).value_or(kNoSize);
  }
  info.name = line.substr(skipBlanks(line, fieldEnd));
  return info;
}

// "-rw-r--r-- 1 owner group 1234 Jan 31 09:15 name", the group possibly
// missing.
std::optional<FtpFileInfo> parseUnixLine(std::string_view line) {
  if (line.size() < 20) return std::nullopt;
  FtpFileInfo info;
  switch (line[0]) {
    case 'd': info.type = FtpFileType::Folder; break;
    case '-': info.type = FtpFileType::File; break;
    case 'l': info.type = FtpFileType::Other; break;
    // Any other first character leaves the type Unknown.
    default: break;
  }
  // Permissions, link count, owner, group, size.
  std::string_view fields[5];
  std::size_t position = 0;
  for (std::string_view& field : fields) {
    const std::size_t start = skipBlanks(line, position);
    // Running out of fields before the fifth rejects the line.
    if (start == line.size()) return std::nullopt;
    position = std::min(line.find(' ', start), line.size());
    field = line.substr(start, position - start);
  }
  std::string_view sizeField = fields[4];
  std::size_t dateStart = skipBlanks(line, position);
  // A fifth field that does not start with a digit means the group is missing. For "-rw-r--r-- 1
  // owner 1234 Jan 31 09:15 a", fields[3] is "1234" and the date starts at "Jan".
  if (!isDigit(fields[4][0])) {
    sizeField = fields[3];
    dateStart = static_cast<std::size_t>(fields[4].data() - line.data());
  }
  // "Jan 31 09:15" or "Dec 14  2025", and the blank before the name.
  constexpr std::size_t dateLength = 13;
  // The name needs at least one character past the 13 of date and blank; otherwise the line has no
  // name.
  if (line.size() - dateStart <= dateLength) return std::nullopt;
  info.size = convert::toDigits64(sizeField).value_or(kNoSize);
  std::string_view name = line.substr(dateStart + dateLength);
  // "a -> b" gives "a"; a name without " -> " is kept whole.
  if (info.type == FtpFileType::Other) name = name.substr(0, name.find(" -> "));
  info.name = name;
  return info;
}

}  // namespace

std::optional<FtpFileInfo> parseMlsdLine(std::string_view line) {
  const std::size_t blank = line.find(' ');
  // For "type=file;size=12; a b", the first blank is at 18, so the name is "a b".
  if (blank == std::string_view::npos || blank + 1 == line.size()) return std::nullopt;
  FtpFileInfo info;
  info.name = line.substr(blank + 1);
  std::string_view facts = line.substr(0, blank);
  while (!facts.empty()) {
    const std::size_t end = std::min(facts.find(';'), facts.size());
    const std::string_view fact = facts.substr(0, end);
    // Skips past the ";", or to the end when the last fact has none.
    facts.remove_prefix(std::min(end + 1, facts.size()));
    const std::size_t equals = fact.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = fact.substr(0, equals);
    const std::string_view value = fact.substr(equals + 1);
    if (isWord(name, "type")) {
      info.type = mlsdType(value);
    } else if (isWord(name, "size")) {
      info.size = convert::toDigits64(value).value_or(kNoSize);
    }
  }
  return info;
}

std::optional<FtpFileInfo> parseListLine(std::string_view line) {
  // Two blanks guarantee a non-empty line, so line[0] is safe to read.
  if (std::ranges::count(line, ' ') < 2) return std::nullopt;
  auto info = isDigit(line[0]) ? parseDosLine(line) : parseUnixLine(line);
  if (!info || info->name.empty()) return std::nullopt;
  if (info->name == ".") info->type = FtpFileType::CurrentFolder;
  if (info->name == "..") info->type = FtpFileType::ParentFolder;
  return info;
}

ListingSplitter::ListingSplitter(LineHandler onLine, std::size_t maxLine)
    : onLine_(std::move(onLine)), maxLine_(maxLine) {}

void ListingSplitter::feed(std::string_view block) {
  while (!block.empty()) {
    const std::size_t end = block.find('\n');
    if (end == std::string_view::npos) {
      append(block);
      return;
    }
    append(block.substr(0, end));
    // Only the carriage return just before the line feed is dropped.
    if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
    deliver();
    block.remove_prefix(end + 1);
  }
}

void ListingSplitter::finish() { deliver(); }

void ListingSplitter::append(std::string_view piece) {
  // One byte beyond the limit may still be the carriage return of the line end.
  if (piece.size() > maxLine_ + 1 - pending_.size()) {
    pending_.clear();
    throwTooLong();
  }
  pending_.append(piece);
}

void ListingSplitter::deliver() {
  // pending_ is emptied before the handler runs, so a throwing handler leaves no stale line
  // behind.
  const std::string line = std::exchange(pending_, std::string());
  if (line.size() > maxLine_) throwTooLong();
  // Empty lines, such as "\r\n" alone, or a finish() with nothing pending, are dropped.
  if (!line.empty()) onLine_(line);
}

void ListingSplitter::throwTooLong() const {
  throw ListingLineTooLong("A listing line is longer than " + std::to_string(maxLine_) + " bytes");
}

}  // namespace platform::ftp
