// The event-stream reader, byte by byte: where the network cuts the body must never matter.
#include "app/core/api/sse_event_decoder.h"
#include "app/core/api/reply_text.h"
#include "app/core/api/sse_line_parser.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {
namespace {

// What one run of the decoder gave. Events read before a format error are kept beside the flag, so
// tests can check both.
struct Outcome {
    std::vector<std::string> events;  // compact JSON of each event
    bool formatError = false;

    // Compares the events and the flag together, so two runs are equal only if they also ended the
    // same way.
    bool operator==(const Outcome&) const = default;
};

// Feeds `body` in pieces that end at the given offsets.
Outcome decodeInPieces(std::string_view body, const std::vector<std::size_t>& cuts) {
    SseEventDecoder decoder;
    Outcome out;
    // Declared outside the try block so that events delivered before an exception are still there
    // to be reported.
    std::vector<Json> events;
    try {
        std::size_t start = 0;
        // Cuts are offsets from the start of the body, not piece lengths. They must ascend and
        // stay within the body; otherwise `cut - start` would wrap around or substr would throw.
        for (std::size_t cut : cuts) {
            decoder.feed(body.substr(start, cut - start), events);
            start = cut;
        }
        // The rest after the last cut. Without cuts this is the whole body in one piece, which is
        // how decodeWhole works.
        decoder.feed(body.substr(start), events);
        // Needed for a last line that has no line end, and for noticing a character cut off by the
        // end of the body.
        decoder.finish(events);
    } catch (const JsonFormatError&) {
        out.formatError = true;
    }
    for (const Json& e : events) out.events.push_back(toJsonText(e));
    return out;
}

Outcome decodeWhole(std::string_view body) { return decodeInPieces(body, {}); }

// Works on the line parser alone, without JSON. Nothing is caught here, so a format error would
// end the calling test.
std::vector<std::string> linesInPieces(const std::vector<std::string>& pieces) {
    SseLineParser parser;
    std::vector<std::string> lines;
    for (const auto& piece : pieces) parser.feed(piece, lines);
    parser.finish(lines);
    return lines;
}

// Puts the hard cases in one body: all three line ends, text of several bytes per character,
// fields other than data, data that is JSON but no object, and a last line without an end.
const std::string kMixedStream =
    ": comment\r\n"
    "event: delta\r\n"
    "data: {\"event\":\"delta\",\"text\":\"Hé\",\"run_id\":\"r1\"}\r\n\r\n"
    "data:{\"event\":\"delta\",\"text\":\"llo 😀\"}\n\n"
    "data: [1,2]\r"
    "data: \"text\"\r"
    "id: 7\n"
    "data: {\"event\":\"result\",\"result\":{\"text\":\"Héllo 😀\",\"note\":\"\"}}";

TEST(SseEventDecoder, EveryCutOfTheBodyGivesTheSameEvents) {
    const Outcome whole = decodeWhole(kMixedStream);
    ASSERT_FALSE(whole.formatError);
    // The two deltas and the result. `[1,2]` and `"text"` are valid JSON but not objects, so they
    // add no event and raise no error.
    ASSERT_EQ(whole.events.size(), 3u);
    EXPECT_EQ(whole.events[1], R"({"event":"delta","text":"llo 😀"})");
    // Starts at 1 and stops before the size, so both pieces hold at least one byte and every inner
    // position is tried, including those inside a character or a CRLF.
    for (std::size_t cut = 1; cut < kMixedStream.size(); ++cut) {
        EXPECT_EQ(decodeInPieces(kMixedStream, {cut}), whole) << "cut at " << cut;
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < kMixedStream.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(decodeInPieces(kMixedStream, everyByte), whole);
}

TEST(SseLineParser, SplitsAtLfCrlfAndCrAlike) {
    EXPECT_EQ(linesInPieces({"a\nb\r\nc\rd"}), (std::vector<std::string>{"a", "b", "c", "d"}));
    // After "b" the first CR ends its line, and the following CR and LF together end one empty
    // line. Nothing is pending after that, so finish adds no further line.
    EXPECT_EQ(linesInPieces({"a\n\nb\r\r\n"}), (std::vector<std::string>{"a", "", "b", ""}));
}

TEST(SseLineParser, CrAtTheEndOfAChunkAndLfAtTheStartOfTheNextAreOneLineEnd) {
    EXPECT_EQ(linesInPieces({"a\r", "\nb\n"}), (std::vector<std::string>{"a", "b"}));
    // An empty chunk in between must not make the parser forget the CR it has just seen, or the LF
    // would produce an extra empty line.
    EXPECT_EQ(linesInPieces({"a\r", "", "\n", "b"}), (std::vector<std::string>{"a", "b"}));
    // A lone CR followed by a CR in the next chunk is two line ends.
    EXPECT_EQ(linesInPieces({"a\r", "\rb"}), (std::vector<std::string>{"a", "", "b"}));
}

struct LineCase {
    const char* name;
    const char* line;
    bool event;
};

class SseDataLines : public ::testing::TestWithParam<LineCase> {};

// An empty optional means the line is no event and is skipped, which differs from data that cannot
// be parsed: that throws.
TEST_P(SseDataLines, OnlyDataLinesWithAJsonObjectAreEvents) {
    EXPECT_EQ(SseEventDecoder::decodeLine(GetParam().line).has_value(), GetParam().event);
}

// The field name has to stand at the very start in lower case. Around the payload, Unicode spaces
// are trimmed as well, and a payload of spaces alone is no event rather than a format error.
INSTANTIATE_TEST_SUITE_P(
    Lines, SseDataLines,
    ::testing::Values(LineCase{"WithSpace", R"(data: {"event":"delta"})", true},
                      LineCase{"WithoutSpace", R"(data:{"a":1})", true},
                      LineCase{"PaddedWithUnicodeSpace", "data:\u00a0{\"a\":1}\u3000", true},
                      LineCase{"UpperCase", R"(DATA: {"a":1})", false},
                      LineCase{"LeadingSpace", R"( data: {"a":1})", false},
                      LineCase{"EventField", R"(event: {"a":1})", false},
                      LineCase{"Comment", R"(: {"a":1})", false},
                      LineCase{"EmptyData", "data:   ", false}, LineCase{"Array", "data: [1]", false},
                      LineCase{"Number", "data: 3", false}, LineCase{"Null", "data: null", false},
                      LineCase{"True", "data: true", false},
                      LineCase{"String", R"(data: "x")", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SseEventDecoder, DataThatIsNotJsonIsAFormatErrorAfterTheEventsBeforeIt) {
    // The error ends the reading, so the valid third line is never delivered and only the first
    // event remains.
    const Outcome out = decodeWhole("data: {\"n\":1}\ndata: not json\ndata: {\"n\":2}\n");
    EXPECT_TRUE(out.formatError);
    EXPECT_EQ(out.events, (std::vector<std::string>{R"({"n":1})"}));
    EXPECT_THROW(SseEventDecoder::decodeLine("data: {"), JsonFormatError);
    // The number is too large for a double, and that counts as a format error instead of turning
    // into infinity.
    EXPECT_THROW(SseEventDecoder::decodeLine("data: {\"n\":2e999}"), JsonFormatError);
}

// The event-stream standard joins neighbouring data lines into one event. Here each line is parsed
// alone, so two objects without a blank line between them give two events.
TEST(SseEventDecoder, EachDataLineIsItsOwnEvent) {
    const Outcome out = decodeWhole("data: {\"n\":1}\ndata: {\"n\":2}\n\n");
    EXPECT_EQ(out.events, (std::vector<std::string>{R"({"n":1})", R"({"n":2})"}));
}

struct Utf8Case {
    const char* name;
    std::string body;
};

class SseInvalidUtf8 : public ::testing::TestWithParam<Utf8Case> {};

// Checked everywhere, not only in data lines, and wherever the chunks are cut.
TEST_P(SseInvalidUtf8, IsAFormatErrorAtEveryCut) {
    const std::string& body = GetParam().body;
    EXPECT_TRUE(decodeWhole(body).formatError);
    // Moving the cut through the body puts the bad bytes whole in one chunk, or split over two,
    // where the check has to carry its state across.
    for (std::size_t cut = 1; cut < body.size(); ++cut) {
        EXPECT_TRUE(decodeInPieces(body, {cut}).formatError) << "cut at " << cut;
    }
}

// TruncatedAtEnd stops in the middle of a character after a valid event, so only finish can report
// it. InvalidLead sits in a comment line, which shows that skipped lines are checked too.
INSTANTIATE_TEST_SUITE_P(
    Bytes, SseInvalidUtf8,
    ::testing::Values(Utf8Case{"StrayContinuation", "data: {\"t\":\"\x80\"}\n"},
                      Utf8Case{"InvalidLead", ": \xff\n"},
                      Utf8Case{"Overlong", "data: {\"t\":\"\xc0\xaf\"}\n"},
                      Utf8Case{"OverlongThreeBytes", "data: {\"t\":\"\xe0\x80\xaf\"}\n"},
                      Utf8Case{"Surrogate", "data: {\"t\":\"\xed\xa0\x80\"}\n"},
                      Utf8Case{"BeyondUnicode", "data: {\"t\":\"\xf4\x90\x80\x80\"}\n"},
                      Utf8Case{"LineEndInsideSequence", "data: {\"t\":\"\xe2\x82\n\"}\n"},
                      Utf8Case{"TruncatedAtEnd", "data: {\"t\":1}\n\xf0\x9f\x98"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SseEventDecoder, MultiByteCharactersSplitAcrossChunksDecode) {
    // The euro sign takes three bytes and the emoji four, so with one byte per chunk an unfinished
    // character has to survive several calls to feed.
    const std::string body = "data: {\"t\":\"€😀\"}\n";
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < body.size(); ++i) everyByte.push_back(i);
    const Outcome out = decodeInPieces(body, everyByte);
    EXPECT_FALSE(out.formatError);
    EXPECT_EQ(out.events, (std::vector<std::string>{R"({"t":"€😀"})"}));
}

// Bodies a backend must not be able to make the client hold: each ends in a short format error
// in the user's words, with no parser detail, while what the reader holds stays bounded.
struct HostileBody {
    const char* name;
    // Called with a sink until it returns false.
    std::function<bool(std::string& piece)> next;
    const char* message;
};

std::function<bool(std::string&)> repeated(std::string piece, std::uint64_t totalBytes) {
    // The counter lives behind a shared pointer because the lambda is not mutable and
    // std::function gets copied; all copies count together, so a body plays through once.
    auto sent = std::make_shared<std::uint64_t>(0);
    return [piece = std::move(piece), totalBytes, sent](std::string& out) {
        // Checked before sending, so the last piece may go past the total: a piece of 23 bytes
        // with a total of 30 would go out twice, 46 bytes in all.
        if (*sent >= totalBytes) return false;
        out = piece;
        *sent += piece.size();
        return true;
    };
}

class SseHostileBody : public ::testing::TestWithParam<HostileBody> {};

TEST_P(SseHostileBody, FailsWithAShortFormatErrorWhileHoldingLittle) {
    const HostileBody& c = GetParam();
    SseEventDecoder decoder;
    std::vector<Json> events;
    std::string piece;
    // Stays empty if nothing throws, so a body that is read to its end fails the comparison below.
    std::string message;
    try {
        while (c.next(piece)) {
            decoder.feed(piece, events);
            events.clear();  // the reader hands each event on at once
        }
        decoder.finish(events);
    } catch (const JsonFormatError& error) {
        message = error.what();
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(message.find("json"), std::string::npos);
}

// The pieces of the first body contain no line end, so they pile up as one line. In the second,
// every line is complete and valid, so the error has to come from the amount read. The last body
// is valid text with bad data, and it has a different message from the others.
INSTANTIATE_TEST_SUITE_P(
    Table, SseHostileBody,
    ::testing::Values(
        HostileBody{"TwoMebibyteLine", repeated("data: {\"event\":\"delta\",\"text\":\"" + std::string(64 * 1024, 'x'), 2u << 20),
                    kUnreadableReplyMessage},
        HostileBody{"TenMebibytesOfEventsWithoutEnd",
                    repeated("data: {\"event\":\"delta\",\"text\":\"" + std::string(4000, 'y') + "\"}\n", 10u << 20),
                    kUnreadableReplyMessage},
        HostileBody{"InvalidUtf8", repeated("data: {\"text\":\"\xc3\x28\"}\n", 20), kUnreadableReplyMessage},
        HostileBody{"DataThatIsNotJson", repeated("data: this is not json\n", 30), kUnexpectedPayloadMessage}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SseLineParser, HoldsNoMoreThanOneLineBound) {
    SseLineParser parser;
    std::vector<std::string> lines;
    const std::string piece(64 * 1024, 'z');
    // Up to 64 pieces of 64 KiB, 4 MiB without a line end, so the parser must refuse before the
    // loop is over. The size check runs after each accepted piece.
    EXPECT_THROW(
        {
            for (int i = 0; i < 64; ++i) {
                parser.feed(piece, lines);
                ASSERT_LE(parser.pendingBytes(), SseLineParser::kMaxLineBytes);
            }
        },
        JsonFormatError);
    // A line of exactly the bound is still a line.
    SseLineParser exact;
    // A fresh parser, as the first one stopped with an error. The line end does not count towards
    // the bound.
    exact.feed(std::string(SseLineParser::kMaxLineBytes, 'a') + "\n", lines);
    EXPECT_EQ(lines.back().size(), SseLineParser::kMaxLineBytes);
}

}  // namespace
}  // namespace quillon
