// The DFA matcher's depth: PCRE's DFA matcher calls itself on the caller's
// stack for every recursion, assertion and atomic group it enters. Our build
// of PCRE bounds that by the stack the calling thread really has left
// (cmake/pcre/patches/dfa-stack-bound.patch), so a search too deep for it
// answers PCRE's recursion-limit code, -21, as a "PCRE DFA Exception",
// where the process used to end with a stack overflow. These tests would
// end the test program, not fail it, if the bound did not hold.

#include <gtest/gtest.h>
#include <pcre.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/vetch/RegExpTesting.h"
#include "vetch/sys/win32/Windows.h"
#include "vetch/text/pcre/RegExp.h"

namespace {

using regexptest::execute;
using regexptest::nothing;
using regexptest::Spans;
using regexptest::Thrown;
using regexptest::thrownBy;
using vetch::text::pcre::RegExp;

const Thrown kTooDeep = execute("PCRE DFA Exception", PCRE_ERROR_RECURSIONLIMIT);

// Group n calls group n + 1, repeated: (a(?2)*)(a(?3)*)...(a); each 'a' of
// the subject takes the search one group deeper.
std::string groupChain(int groups) {
  std::string pattern;
  for (int n = 1; n < groups; ++n) pattern += "(a(?" + std::to_string(n + 1) + ")*)";
  return pattern + "(a)";
}

// What a DFA search and the first step of a DFA iterator answer: the
// alternatives found, or what was thrown.
struct Answer {
  Thrown thrown;
  Spans found;
  friend bool operator==(const Answer&, const Answer&) = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& answer) {
  out << answer.thrown;
  for (const auto& [start, end] : answer.found) out << " " << start << ".." << end;
  return out;
}

Answer dfaMatchOf(const RegExp& regexp, const std::string& subject) {
  Answer answer;
  answer.thrown = thrownBy([&] { answer.found = regexptest::spans(regexp.dfaMatch(subject, 10, 0, -1, 0, true)); });
  return answer;
}

Answer dfaIterateOf(const RegExp& regexp, const std::string& subject) {
  Answer answer;
  answer.thrown = thrownBy([&] { answer.found = regexptest::spans(regexp.dfaIterate(subject, 10, 0, 0, 0).next()); });
  return answer;
}

// Runs the call on a new thread that reserves `bytesLeft` of stack, with
// only about `bytesLeft` of it left for the call: Wine reserves at least
// 1 MiB for a thread, whatever it is asked for, so the thread first takes up
// what it has beyond that. Answers how many bytes were left, measured from
// the call's frame to the bottom of the stack.
std::size_t withStackLeft(std::size_t bytesLeft, const std::function<void()>& call) {
  struct Job {
    std::size_t bytesLeft;
    const std::function<void()>* call;
    std::size_t measured = 0;

    // Not inlined, so that it measures from a frame of its own, below what
    // its caller took up.
    [[gnu::noinline]] static std::size_t stackLeft() {
      MEMORY_BASIC_INFORMATION stack{};
      VirtualQuery(&stack, &stack, sizeof stack);
      return static_cast<std::size_t>(reinterpret_cast<const char*>(&stack) -
                                      static_cast<const char*>(stack.AllocationBase));
    }
    static DWORD WINAPI run(void* context) {
      auto* job = static_cast<Job*>(context);
      const std::size_t left = stackLeft();
      volatile char* taken = nullptr;
      if (left > job->bytesLeft) {
        taken = static_cast<char*>(__builtin_alloca(left - job->bytesLeft));
        taken[0] = 0;
      }
      job->measured = stackLeft();
      (*job->call)();
      return 0;
    }
  } job{bytesLeft, &call};
  const HANDLE thread = CreateThread(nullptr, bytesLeft, &Job::run, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  EXPECT_NE(thread, nullptr);
  if (thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  return job.measured;
}

struct DepthCase {
  const char* what;
  std::string pattern;
  std::string subject;
  Answer expected;
};

std::vector<DepthCase> depthCases() {
  const std::string oneMiB(1 << 20, 'a');
  return {
      // The figures: 120 bytes answered, 140 ended the process. The
      // answers are pcretest's (tools/pcretest, /a(?R)?/+ and \D).
      {"a(?R)? on 10 bytes", "a(?R)?", std::string(10, 'a'), {nothing(), {{0, 10}, {0, 1}}}},
      {"a(?R)? on 120 bytes", "a(?R)?", std::string(120, 'a'), {nothing(), {{0, 120}, {0, 1}}}},
      {"a(?R)? on 140 bytes", "a(?R)?", std::string(140, 'a'), {kTooDeep, {}}},
      {"a(?R)? on 1 MiB", "a(?R)?", oneMiB, {kTooDeep, {}}},
      {"a chain of 500 groups", groupChain(500), std::string(1000, 'a'), {kTooDeep, {}}},
      // A chain of 20 groups is no deeper than 20 calls: its answer comes
      // (pcretest's too).
      {"a chain of 20 groups", groupChain(20), std::string(25, 'a'),
       {nothing(), {{0, 25}, {0, 24}, {0, 23}, {0, 22}, {0, 21}, {0, 20}}}},
      // The error of a call too deep passes through an assertion, and through
      // an assertion as a condition, instead of counting as its failure.
      {"recursion in a lookahead", "(?=a(?R)?)b|c", oneMiB, {kTooDeep, {}}},
      {"recursion in a condition", "(?(?=a(?R)?)b|a)", oneMiB, {kTooDeep, {}}},
      {"recursion in an atomic group", "(?>a(?R)?)", oneMiB, {kTooDeep, {}}},
  };
}

TEST(RegExpDfaDepth, ASearchTooDeepForTheStackFailsWithPcresRecursionLimit) {
  for (const DepthCase& c : depthCases()) {
    const RegExp regexp(c.pattern, 0);
    EXPECT_EQ(dfaMatchOf(regexp, c.subject), c.expected) << c.what << ", dfaMatch";
    EXPECT_EQ(dfaIterateOf(regexp, c.subject), c.expected) << c.what << ", dfaIterate";
  }
  // The backtracking matcher keeps its state on the heap and answers.
  EXPECT_EQ(regexptest::spans(RegExp("a(?R)?", 0).match(std::string(140, 'a'), 0, -1, 0)), (Spans{{0, 140}}));
}

// The bound follows the stack of the thread that searches, whatever its size.
TEST(RegExpDfaDepth, HoldsOnAThreadWithASmallStack) {
  const std::vector<DepthCase> cases = depthCases();
  const RegExp recursion("a(?R)?", 0);
  std::vector<Answer> answers;
  const std::size_t left = withStackLeft(256 << 10, [&] {
    answers.push_back(dfaMatchOf(recursion, std::string(5, 'a')));
    for (const DepthCase& c : cases) answers.push_back(dfaIterateOf(RegExp(c.pattern, 0), c.subject));
  });
  EXPECT_LE(left, std::size_t{256} << 10);
  EXPECT_GT(left, std::size_t{250} << 10);
  ASSERT_EQ(answers.size(), cases.size() + 1);
  EXPECT_EQ(answers[0], (Answer{nothing(), {{0, 5}, {0, 1}}}));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // About 15 levels fit into 256 KiB: 120 bytes are too deep as well;
    // everything else answers as on the main thread.
    const bool deeper = cases[i].what == std::string("a(?R)? on 120 bytes") ||
                        cases[i].what == std::string("a chain of 20 groups");
    const Answer expected = deeper ? Answer{kTooDeep, {}} : cases[i].expected;
    EXPECT_EQ(answers[i + 1], expected) << cases[i].what << " on 256 KiB";
  }
}

// From 40 KiB of stack left up to 400 KiB, in steps that are no multiple of
// a level's frame, so that the bottom falls at every place in one: each deep
// search ends with the error, and the thread lives on.
TEST(RegExpDfaDepth, HoldsWithAnyStackLeft) {
  const RegExp recursion("a(?R)?", 0);
  const RegExp chain(groupChain(500), 0);
  const RegExp lookahead("(?=a(?R)?)b|c", 0);
  const std::string subject(1 << 16, 'a');
  int threads = 0;
  for (std::size_t bytesLeft = 40 << 10; bytesLeft <= (400 << 10); bytesLeft += 4096 + 1000) {
    std::vector<Answer> answers;
    withStackLeft(bytesLeft, [&] {
      answers.push_back(dfaMatchOf(recursion, subject));
      answers.push_back(dfaIterateOf(chain, subject));
      answers.push_back(dfaMatchOf(lookahead, subject));
    });
    const Answer tooDeep{kTooDeep, {}};
    EXPECT_EQ(answers, (std::vector<Answer>{tooDeep, tooDeep, tooDeep})) << bytesLeft << " bytes of stack left";
    ++threads;
  }
  EXPECT_GT(threads, 70);
}

}  // namespace
