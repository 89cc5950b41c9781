// What each event of a streamed tool run decodes to: the kinds the run acts on, the members
// each reads in their text form, and events of the wrong shape ignored with only their run id kept.
#include "app/core/api/tool_run_event_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

// One event as JSON and what it must decode to. A `runId` left out of `expected` means that the
// event has none.
struct DecodeCase {
    const char* name;
    const char* json;
    ToolRunEvent expected;
};

// For a result, the text inside the `result` object wins unless it is null or missing, even when
// it is empty. Otherwise the top text is used, and the object's note is dropped with it:
// `{"text":null,"note":"n"}` beside "top" gives "top" and an empty note. An empty top text counts
// as none, so `ToolRunFinal{}` holds no text, which is not the same as holding an empty one.
const std::vector<DecodeCase> kCases = {
    {"delta", R"({"event":"delta","text":"Hé"})", {.kind = ToolRunDelta{"Hé"}}},
    {"delta without text adds nothing", R"({"event":"delta"})", {.kind = ToolRunDelta{""}}},
    {"delta with null text", R"({"event":"delta","text":null})", {.kind = ToolRunDelta{""}}},
    {"delta number in its text form", R"({"event":"delta","text":3})", {.kind = ToolRunDelta{"3"}}},
    {"delta with run id", R"({"event":"delta","text":"a","run_id":"r1"})",
     {.runId = "r1", .kind = ToolRunDelta{"a"}}},
    {"numeric run id in its text form", R"({"event":"delta","run_id":42})", {.runId = "42", .kind = ToolRunDelta{""}}},
    {"empty run id is none", R"({"event":"delta","run_id":""})", {.kind = ToolRunDelta{""}}},
    {"null run id is none", R"({"event":"delta","run_id":null})", {.kind = ToolRunDelta{""}}},
    {"result object with note", R"({"event":"result","result":{"text":"Done","note":"n"}})",
     {.kind = ToolRunFinal{"Done", "n"}}},
    {"result object without note", R"({"event":"result","result":{"text":"Done"}})",
     {.kind = ToolRunFinal{"Done", ""}}},
    {"result object's empty text still wins", R"({"event":"result","result":{"text":""},"text":"top"})",
     {.kind = ToolRunFinal{"", ""}}},
    {"result object's null text gives way to the top text",
     R"({"event":"result","result":{"text":null,"note":"n"},"text":"top"})", {.kind = ToolRunFinal{"top", ""}}},
    {"result that is no object gives way to the top text", R"({"event":"result","result":"x","text":"top"})",
     {.kind = ToolRunFinal{"top", ""}}},
    {"top text", R"({"event":"result","text":"top"})", {.kind = ToolRunFinal{"top", ""}}},
    {"empty top text keeps the built text", R"({"event":"result","text":""})", {.kind = ToolRunFinal{}}},
    {"result with nothing keeps the built text", R"({"event":"result"})", {.kind = ToolRunFinal{}}},
    {"error with message and code", R"({"event":"error","message":"Busy","code":"rate_limited"})",
     {.kind = ToolRunFailure{"Busy", "rate_limited"}}},
    {"error without message", R"({"event":"error"})", {.kind = ToolRunFailure{"Tool failed.", std::nullopt}}},
    {"error with null message", R"({"event":"error","message":null,"code":7})",
     {.kind = ToolRunFailure{"Tool failed.", "7"}}},
    {"cancelled", R"({"event":"cancelled","run_id":"r2"})", {.runId = "r2", .kind = ToolRunStopped{}}},
    {"unknown kind keeps only its run id", R"({"event":"progress","text":"x","run_id":"r3"})",
     {.runId = "r3", .kind = ToolRunIgnored{}}},
    {"no kind", R"({"text":"x"})", {.kind = ToolRunIgnored{}}},
    {"kind in another case", R"({"event":"Delta","text":"x"})", {.kind = ToolRunIgnored{}}},
    {"kind that is a number", R"({"event":1,"text":"x"})", {.kind = ToolRunIgnored{}}},
    {"array", R"(["delta","x"])", {.kind = ToolRunIgnored{}}},
    {"text", R"("delta")", {.kind = ToolRunIgnored{}}},
    {"null", "null", {.kind = ToolRunIgnored{}}},
};

std::string describe(const ToolRunEvent& event) {
    std::string out = "run id " + event.runId.value_or("<none>") + ", ";
    // get_if gives null when the event holds another kind, so the checks fall through one after
    // the other.
    if (const auto* delta = std::get_if<ToolRunDelta>(&event.kind)) return out + "delta \"" + delta->text + "\"";
    if (const auto* result = std::get_if<ToolRunFinal>(&event.kind)) {
        return out + "result \"" + result->text.value_or("<none>") + "\" note \"" + result->note + "\"";
    }
    if (const auto* failure = std::get_if<ToolRunFailure>(&event.kind)) {
        return out + "error \"" + failure->message + "\" code " + failure->code.value_or("<none>");
    }
    // The two kinds left have nothing more to print. Every kind not handled above ends up as
    // "ignored", so a new one needs its own branch or the test could not tell them apart.
    return out + (std::holds_alternative<ToolRunStopped>(event.kind) ? "cancelled" : "ignored");
}

TEST(ToolRunEventDecoder, EachKindAndEveryWrongShape) {
    for (const auto& c : kCases) {
        // Both sides go through the same describe, so a member it leaves out would not be
        // compared. EXPECT lets the loop go on after a failure, and the case's name tells which
        // row it was.
        EXPECT_EQ(describe(ToolRunEventDecoder::decode(parseJson(c.json))), describe(c.expected)) << c.name;
    }
}

}  // namespace
}  // namespace quillon
