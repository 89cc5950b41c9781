// A claimed size must never turn into an allocation: the probe records the largest single
// request, so a decoder that reserved from a claimed size shows here even where the allocation
// itself would succeed lazily.
#include "engine/core/standard_codec.h"

#include "tests/engine/core/allocation_probe.h"
#include "tests/engine/core/codec_bytes.h"

#include <gtest/gtest.h>

namespace quillon::engine {
namespace {

using test::bytes;
using test::operator+;

constexpr std::size_t kAllowedAllocation = 4096;

struct ClaimCase {
    const char* name;
    ByteList wire;
};

void PrintTo(const ClaimCase& c, std::ostream* out) { *out << c.name; }

class DecodeAllocation : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(DecodeAllocation, HugeClaimFailsWithoutAllocatingIt) {
    test::resetLargestAllocation();
    const auto decoded = StandardMessageCodec::decode(GetParam().wire);
    const std::size_t largest = test::largestAllocation();
    EXPECT_FALSE(decoded);
    EXPECT_LT(largest, kAllowedAllocation);
}

// Every level of a nested list claims all the bytes after its own size; reserving per level
// would add up to depth times the message.
ByteList nestedClaims() {
    constexpr std::size_t kLevels = kMaxNestingDepth;
    constexpr std::size_t kFiller = 20;
    constexpr std::size_t kSize = kLevels * 4 + kFiller;
    ByteList out;
    for (std::size_t level = 0; level < kLevels; ++level) {
        const std::size_t claimed = kSize - 4 * (level + 1);
        out.insert(out.end(), {12, 254, static_cast<std::uint8_t>(claimed & 0xff),
                               static_cast<std::uint8_t>(claimed >> 8)});
    }
    out.resize(out.size() + kFiller, 0);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeAllocation,
    ::testing::Values(
        ClaimCase{"ByteList", bytes({8, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0})},
        ClaimCase{"String", bytes({7, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0})},
        ClaimCase{"Float64List", bytes({11, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0})},
        ClaimCase{"List", bytes({12, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0})},
        ClaimCase{"Map", bytes({13, 255, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0})},
        ClaimCase{"NestedListsEachClaimingTheRest", nestedClaims()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon::engine
