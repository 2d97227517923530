#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Lookup2Reference.h"
#include "zelk/BuildSettings.h"
#include "zelk/PageRank.h"

// The expected values come from tests/support/lookup2.py, a Python
// reference written from the published algorithm (not from Debian's
// libdigest-jhash-perl, which reads bytes as signed and answers 0 for empty
// input), computed at build time for this build's start word.
static_assert(lookup2_reference::kStartWord == TOLLBROOK_RANK_HASH_START);

namespace {

TEST(ChecksumHash, MatchesTheReference) {
  for (const lookup2_reference::HashCase& c : lookup2_reference::kHashCases) {
    EXPECT_EQ(zelk::checksumHash(c.bytes), c.checksum) << c.name;
  }
}

TEST(ChecksumMix, MatchesTheReference) {
  for (const lookup2_reference::MixCase& c : lookup2_reference::kMixCases) {
    const zelk::HashWords mixed = zelk::checksumMix(c.in[0], c.in[1], c.in[2]);
    EXPECT_EQ(mixed, (zelk::HashWords{c.out[0], c.out[1], c.out[2]}))
        << std::hex << c.in[0] << " " << c.in[1] << " " << c.in[2];
  }
}

TEST(ShiftRightUnsigned, ZerosEnterFromTheLeft) {
  struct Case {
    std::uint32_t value;
    unsigned count;
    std::uint32_t shifted;
  };
  const Case cases[] = {
      {0x80000000u, 1, 0x40000000u}, {0xFFFFFFFFu, 1, 0x7FFFFFFFu}, {0xFFFFFFFFu, 31, 1},
      {0xDEADBEEFu, 13, 0x6F56Du},   {0x9E3779B9u, 5, 0x4F1BBCDu},  {0x12345678u, 4, 0x01234567u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zelk::shiftRightUnsigned(c.value, c.count), c.shifted) << std::hex << c.value << " >>> " << c.count;
  }
}

TEST(RankChecksum, HashesInfoAndTheAddressAndIsZeroForOtherTexts) {
  EXPECT_EQ(zelk::rankChecksum(lookup2_reference::kPositiveAddress), lookup2_reference::kPositiveChecksum);
  EXPECT_EQ(zelk::rankChecksum(lookup2_reference::kNegativeAddress), lookup2_reference::kNegativeChecksum);
  // The prefix counts towards the length: "info:http://example.org/" is the
  // reference's 24-byte case.
  int found = 0;
  for (const lookup2_reference::HashCase& c : lookup2_reference::kHashCases) {
    if (c.bytes != "info:http://example.org/") continue;
    EXPECT_EQ(zelk::rankChecksum("http://example.org/"), c.checksum);
    ++found;
  }
  EXPECT_EQ(found, 1);
  for (const char* text : {"", "http", "ftp://example.org/", "HTTP://example.org/"}) {
    EXPECT_EQ(zelk::rankChecksum(text), 0) << text;
  }
}

}  // namespace
