// Times the regular-expression classes on generated log lines against a bare
// pcre_exec loop over the same compiled pattern (the floor: PCRE's own work
// and nothing else) and against std::regex. Prints times and ratios, and the
// cost of the template escape start-up. Then times every walk over 1 MiB of
// UTF-8 text with 65,536 matches, with a UTF-8 pattern and with the same
// pattern without the UTF-8 option, and the parse of a template of 100,000
// escapes.
//
//   bench_regexp.exe [MiB]      (default 16)

#include <pcre.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "vetch/text/pcre/RegExp.h"

namespace {

using Clock = std::chrono::steady_clock;
using vetch::text::pcre::RegExp;
using vetch::text::pcre::RegMatch;
using vetch::text::pcre::RegTemplate;

// One line per entry: date, time, level, an optional user, a request and its
// duration; the mix is fixed by a seeded generator, so every run sees the
// same text.
std::string makeLog(std::size_t bytes) {
  static const char* const levels[] = {"INFO", "WARN", "ERROR", "DEBUG"};
  static const char* const users[] = {"alice", "bob", "carol", "dave", "erin"};
  static const char* const paths[] = {"/index.html", "/api/items", "/static/app.js", "/login", "/search"};
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % bound;
  };
  std::string log;
  log.reserve(bytes + 256);
  char line[256];
  while (log.size() < bytes) {
    const int length = std::snprintf(
        line, sizeof line, "2024-%02u-%02u %02u:%02u:%02u.%03u [%s] %s%s%sGET %s?id=%u status=%u in %u ms\n",
        1 + next(12), 1 + next(28), next(24), next(60), next(60), next(1000), levels[next(4)],
        next(3) == 0 ? "" : "user=", next(3) == 0 ? "" : users[next(5)], " ", paths[next(5)], next(100000),
        next(2) == 0 ? 200 : 404, next(5000));
    log.append(line, static_cast<std::size_t>(length));
  }
  return log;
}

// The best of a few runs, in seconds; `check` keeps the work from being
// optimised away and must agree between the contenders. Every contender keeps
// what its caller would get (the matches, the pieces, the new text).
struct Timing {
  double seconds = 0;
  std::size_t check = 0;
};

Timing best(int runs, const std::function<std::size_t()>& work) {
  Timing timing{1e9, 0};
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    timing.check = work();
    timing.seconds = std::min(timing.seconds, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return timing;
}

// The bare loop: pcre_exec from the end of each match, one offset vector for
// all; `use` gets the vector and the offset its search began at. Answers
// where the last search began.
template <class Use>
int bareLoop(::pcre* code, std::string_view subject, int groups, Use use) {
  std::vector<int> offsets(3 * (groups + 1));
  int from = 0;
  const int length = static_cast<int>(subject.size());
  while (::pcre_exec(code, nullptr, subject.data(), length, from, 0, offsets.data(),
                     static_cast<int>(offsets.size())) > 0) {
    use(offsets, from);
    from = offsets[1];
  }
  return from;
}

std::string_view bareGroup(std::string_view subject, const std::vector<int>& offsets, int group) {
  const int start = offsets[2 * group];
  return start < 0 ? std::string_view() : subject.substr(start, offsets[2 * group + 1] - start);
}

// Counts the matches and keeps nothing: PCRE's own work alone.
std::size_t bareCount(::pcre* code, std::string_view subject, int groups) {
  std::size_t count = 0;
  bareLoop(code, subject, groups, [&](const std::vector<int>&, int) { ++count; });
  return count;
}

// Every match's offsets, all in one array.
std::size_t bareMatchAll(::pcre* code, std::string_view subject, int groups) {
  std::vector<int> all;
  all.reserve(64);
  bareLoop(code, subject, groups, [&](const std::vector<int>& offsets, int) {
    all.insert(all.end(), offsets.begin(), offsets.begin() + 2 * (groups + 1));
  });
  return all.size() / (2 * (groups + 1));
}

std::size_t bareSplit(::pcre* code, std::string_view subject, int groups) {
  std::vector<std::string_view> pieces;
  pieces.reserve(32);
  const int last = bareLoop(code, subject, groups, [&](const std::vector<int>& offsets, int from) {
    pieces.push_back(subject.substr(from, offsets[0] - from));
    for (int g = 1; g <= groups; ++g) pieces.push_back(bareGroup(subject, offsets, g));
  });
  pieces.push_back(subject.substr(last));
  return pieces.size();
}

// The replacement "\3 by \2 (\1)" written out by hand.
std::size_t bareReplace(::pcre* code, std::string_view subject, int groups) {
  std::string output;
  output.reserve(subject.size());
  const int last = bareLoop(code, subject, groups, [&](const std::vector<int>& offsets, int from) {
    output.append(subject.substr(from, offsets[0] - from));
    output.append(bareGroup(subject, offsets, 3)).append(" by ").append(bareGroup(subject, offsets, 2));
    output.append(" (").append(bareGroup(subject, offsets, 1)).append(")");
  });
  output.append(subject.substr(last));
  return output.size();
}

// What the first touch of fresh memory costs, per 4 KiB page: under Wine it
// is most of what keeping a long list of results costs.
double pageTouchMicroseconds(std::size_t bytes) {
  const auto start = Clock::now();
  std::vector<char> fresh(bytes);
  const double micro = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  return fresh.empty() ? 0 : micro / static_cast<double>(bytes / 4096);
}

// 1 MiB of UTF-8: 65,536 lines of 16 bytes, each with letters of two bytes
// and a sign of three.
std::string makeUtf8Text() {
  std::string text;
  text.reserve(std::size_t{1} << 20);
  for (int i = 0; i < 65536; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "gr\xC3\xBC\xC3\x9F" "e=%03d \xE2\x82\xAC\n", i % 1000);
    text += line;
  }
  return text;
}

// RegTemplate::parse rebuilt around an escape pattern of our choosing, so
// that the parse can be timed with the escape pattern compiled without the
// UTF-8 option: the same searches, group lookups and instructions (escape
// letters and RegTemplate::utf8 left out; the template timed has neither).
std::size_t parseWith(const RegExp& escapes, std::string_view text) {
  RegTemplate parsed;
  std::int32_t position = 0;
  for (auto found = escapes.match(text, position, -1, 0); found; found = escapes.match(text, position, -1, 0)) {
    if (found->start(0) > position) parsed.addText(text.substr(position, found->start(0) - position));
    if (const auto name = found->group("gn")) {
      parsed.addGroup(*name);
    } else if (const auto digits = found->group("gi")) {
      parsed.addGroup(vetch::text::pcre::parseDigits(*digits, false));
    } else if (const auto shortDigits = found->group("gi2")) {
      parsed.addGroup(vetch::text::pcre::parseDigits(*shortDigits, false));
    } else if (const auto character = found->group("chr")) {
      parsed.addText(*character);
    } else if (const auto control = found->group("ctl")) {
      parsed.addText(std::string(1, static_cast<char>(control->front() & ~0x60)));
    } else {
      const auto hex = found->group("hex");
      parsed.addText(vetch::text::pcre::encodeUtf8(
          vetch::text::pcre::parseDigits(hex ? *hex : found->group("hex2").value_or(""), true)));
    }
    position = found->end(0);
  }
  if (static_cast<std::size_t>(position) < text.size()) parsed.addText(text.substr(position));
  return parsed.instructions.size();
}

void utf8Row(const char* name, const Timing& utf8, const Timing& plain) {
  const double ratio = utf8.seconds / plain.seconds;
  std::printf("%-14s %10.3f %14.3f %8.2f   %s%s\n", name, utf8.seconds, plain.seconds, ratio,
              ratio <= 2.0 ? "met" : "MISSED", utf8.check == plain.check ? "" : "   RESULTS DIFFER");
}

void row(const char* name, const Timing& ours, const Timing& bare, const Timing& standard) {
  std::printf("%-10s %10.3f %10.3f %12.3f %12.2f %14.1f%s\n", name, ours.seconds, bare.seconds, standard.seconds,
              ours.seconds / bare.seconds, standard.seconds / ours.seconds,
              ours.check == bare.check && ours.check == standard.check ? "" : "   RESULTS DIFFER");
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 16;
  const int runs = 7;

  const auto startupBegin = Clock::now();
  vetch::text::pcre::initTemplateEscapes();
  const double firstStartup = std::chrono::duration<double, std::micro>(Clock::now() - startupBegin).count();
  const int repeats = 1000;
  const auto repeatBegin = Clock::now();
  for (int i = 0; i < repeats; ++i) vetch::text::pcre::initTemplateEscapes();
  const double eachStartup = std::chrono::duration<double, std::micro>(Clock::now() - repeatBegin).count() / repeats;

  const std::string log = makeLog(mebibytes << 20);
  std::printf("subject: %zu bytes of generated log lines (%zu MiB asked); best of %d runs, seconds\n\n", log.size(),
              mebibytes, runs);

  // matchAll and replace: the level, the user when there is one, the path.
  const char* const linePattern = "\\[(\\w+)\\] (?:user=(\\w+) )?GET (\\S+)";
  // split: at each duration, keeping its number as a group.
  const char* const splitPattern = " in (\\d+) ms\\n";
  const RegExp lines(linePattern, 0);
  const RegExp fields(splitPattern, 0);
  const RegTemplate replacement("\\3 by \\2 (\\1)");

  const char* errorText = nullptr;
  int errorOffset = 0;
  ::pcre* const bareLines = ::pcre_compile(linePattern, 0, &errorText, &errorOffset, nullptr);
  ::pcre* const bareFields = ::pcre_compile(splitPattern, 0, &errorText, &errorOffset, nullptr);
  const std::regex standardLines(linePattern);
  const std::regex standardFields(splitPattern);

  std::printf("%-10s %10s %10s %12s %12s %14s\n", "operation", "RegExp", "bare PCRE", "std::regex", "RegExp/bare",
              "std::regex/RegExp");
  row("iterate", best(runs, [&] {
        std::size_t count = 0;
        auto iter = lines.iterate(log, 0, 0, 0);
        while (iter.next()) ++count;
        return count;
      }),
      best(runs, [&] { return bareCount(bareLines, log, 3); }),
      best(1, [&] {
        std::size_t count = 0;
        for (std::sregex_iterator it(log.begin(), log.end(), standardLines), end; it != end; ++it) ++count;
        return count;
      }));
  row("matchAll", best(runs, [&] { return lines.matchAll(log, 0).size(); }),
      best(runs, [&] { return bareMatchAll(bareLines, log, 3); }),
      best(1, [&] {
        std::vector<std::smatch> matches;
        for (std::sregex_iterator it(log.begin(), log.end(), standardLines), end; it != end; ++it) {
          matches.push_back(*it);
        }
        return matches.size();
      }));
  row("split", best(runs, [&] { return fields.split(log, 0).size(); }),
      best(runs, [&] { return bareSplit(bareFields, log, 1); }),
      best(1, [&] {
        std::vector<std::ssub_match> pieces;
        for (std::sregex_token_iterator it(log.begin(), log.end(), standardFields, {-1, 1}), end; it != end; ++it) {
          pieces.push_back(*it);
        }
        return pieces.size() + 1;  // std::regex leaves out the empty last piece that split keeps
      }));
  row("replace", best(runs, [&] { return lines.replace(log, replacement, 0).size(); }),
      best(runs, [&] { return bareReplace(bareLines, log, 3); }),
      best(1, [&] { return std::regex_replace(log, standardLines, "$3 by $2 ($1)").size(); }));

  std::printf("\nresults kept per match: RegMatch %zu bytes, bare loop %zu bytes; fresh memory costs %.1f us\n"
              "per 4 KiB page at its first touch here\n",
              sizeof(RegMatch), 2 * 4 * sizeof(int), pageTouchMicroseconds(std::size_t{16} << 20));
  std::printf("\nstart-up (initTemplateEscapes): first call %.1f us, then %.1f us a call (average of %d)\n",
              firstStartup, eachStartup, repeats);

  // UTF-8 text: the same walks with and without the UTF-8 option, which
  // makes PCRE check the subject (once per walk).
  const std::string text = makeUtf8Text();
  const char* const fieldPattern = "(\\S+)=(\\d+) (\\S+)";
  const RegExp utf8Fields(fieldPattern, PCRE_UTF8);
  const RegExp plainFields(fieldPattern, 0);
  const RegTemplate swapped("\\3 \\2 \\1");
  std::printf("\nsubject: %zu bytes of UTF-8 text, %zu matches; best of %d runs, seconds\n\n", text.size(),
              plainFields.matchAll(text, 0).size(), runs);
  std::printf("%-14s %10s %14s %8s   %s\n", "operation", "UTF-8", "without UTF-8", "ratio", "target 2 x");
  const auto both = [&](const char* name, const std::function<std::size_t(const RegExp&)>& work) {
    const Timing utf8 = best(runs, [&] { return work(utf8Fields); });
    const Timing plain = best(runs, [&] { return work(plainFields); });
    utf8Row(name, utf8, plain);
  };
  both("iterate", [&](const RegExp& r) {
    std::size_t count = 0;
    auto iter = r.iterate(text, 0, 0, 0);
    while (iter.next()) ++count;
    return count;
  });
  both("matchAll", [&](const RegExp& r) { return r.matchAll(text, 0).size(); });
  both("split", [&](const RegExp& r) { return r.split(text, 0).size(); });
  both("replace", [&](const RegExp& r) { return r.replace(text, swapped, 0).size(); });
  both("dfaIterate", [&](const RegExp& r) {
    std::size_t count = 0;
    auto iter = r.dfaIterate(text, 1, 0, 0, 0);
    while (iter.next()) ++count;
    return count;
  });
  // A template of 100,000 escapes, each followed by a letter of two bytes:
  // the module's parse (its escape pattern is UTF-8) against the same parse
  // with the escape pattern compiled without the UTF-8 option.
  std::string templateText;
  for (int i = 0; i < 100000; ++i) templateText += "\\1\xC3\xA9";
  const RegExp plainEscapes(vetch::text::pcre::kTemplateEscapes, 0);
  const Timing parse = best(runs, [&] { return RegTemplate(templateText).instructions.size(); });
  const Timing plainParse = best(runs, [&] { return parseWith(plainEscapes, templateText); });
  utf8Row("template parse", parse, plainParse);
  ::pcre_free(bareLines);
  ::pcre_free(bareFields);
  return 0;
}
