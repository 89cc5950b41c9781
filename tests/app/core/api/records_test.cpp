// The reply records: defaults for missing and null members, and a type error (not an
// ApiException) for a member of the wrong type, also for members that are only checked.
#include "app/core/api/records/analysis_result.h"
#include "app/core/api/records/app_execution_result.h"
#include "app/core/api/records/assistant_result.h"
#include "app/core/api/records/backend_status.h"
#include "app/core/api/records/document_draft.h"
#include "app/core/api/records/document_file_info.h"
#include "app/core/api/records/document_text_result.h"
#include "app/core/api/records/echo_response.h"
#include "app/core/api/records/health_response.h"
#include "app/core/api/records/presentation_draft.h"
#include "app/core/api/records/presentation_file_info.h"
#include "app/core/api/records/record_reading.h"
#include "app/core/api/records/registered_app.h"
#include "app/core/api/records/sheet_change_request.h"
#include "app/core/api/records/sheet_inspection.h"
#include "app/core/api/records/sheet_plan.h"
#include "app/core/api/records/sheet_result_file.h"
#include "app/core/api/records/stored_upload.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillon {
namespace {

using Reader = std::function<void(const Json&)>;

// Hides the record type behind one std::function signature, so cases for different records can sit
// in the same parameter table.
template <typename Record>
Reader readerOf() {
    // The cast marks the record as dropped on purpose: the suites that use this reader look only
    // at whether reading throws, not at the values read.
    return [](const Json& object) { (void)Record::fromJson(object); };
}

// One row: a record's reader and a reply with a member it must refuse. The record's name serves
// only the failure message; `read` decides which class is tried.
struct WrongTypeCase {
    const char* record;
    Reader read;
    // This has to be well-formed JSON. It is parsed inside the checked statement, so broken text
    // would fail in the parser and say nothing about the member's type.
    const char* json;
};

class RecordTypeErrors : public ::testing::TestWithParam<WrongTypeCase> {};

// Runs once per row. Another exception type fails the case just as no exception does, so a reader
// that wraps the type error in something unrelated is caught here too.
TEST_P(RecordTypeErrors, WrongMemberTypeIsATypeError) {
    EXPECT_THROW(GetParam().read(parseJson(std::string_view(GetParam().json))), JsonTypeError)
        << GetParam().record << " " << GetParam().json;
}

// Each object holds only the member under test, or the path to it, so no other value in the reply
// can cause the error. Whole-number members refuse a fraction in any form: a `size` of 1.5 fails,
// and so does a `slide_count` of 7.0 although its value is whole. Nested cases such as `sections`
// with a numeric `name` show that elements which are objects get checked as strictly as the top
// level.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordTypeErrors,
    ::testing::Values(
        WrongTypeCase{"AppExecutionResult", readerOf<AppExecutionResult>(), R"({"text":1})"},
        WrongTypeCase{"AppExecutionResult", readerOf<AppExecutionResult>(), R"({"note":[]})"},
        WrongTypeCase{"AppExecutionResult", readerOf<AppExecutionResult>(), R"({"model":true})"},
        WrongTypeCase{"AppExecutionResult", readerOf<AppExecutionResult>(), R"({"app_id":{}})"},
        WrongTypeCase{"SheetInspection", readerOf<SheetInspection>(), R"({"sheets":"Q1"})"},
        WrongTypeCase{"SheetInspection", readerOf<SheetInspection>(), R"({"columns":{}})"},
        WrongTypeCase{"SheetInspection", readerOf<SheetInspection>(), R"({"preview_rows":3})"},
        WrongTypeCase{"SheetInspection", readerOf<SheetInspection>(), R"({"warnings":"w"})"},
        WrongTypeCase{"SheetPlan", readerOf<SheetPlan>(), R"({"changes":"c"})"},
        WrongTypeCase{"SheetPlan", readerOf<SheetPlan>(), R"({"warnings":{}})"},
        WrongTypeCase{"SheetResultFile", readerOf<SheetResultFile>(), R"({"warnings":false})"},
        WrongTypeCase{"StoredUpload", readerOf<StoredUpload>(), R"({"id":12})"},
        WrongTypeCase{"StoredUpload", readerOf<StoredUpload>(), R"({"size":1.5})"},
        WrongTypeCase{"StoredUpload", readerOf<StoredUpload>(), R"({"format":2})"},
        WrongTypeCase{"AnalysisResult", readerOf<AnalysisResult>(), R"({"file_id":3})"},
        WrongTypeCase{"AnalysisResult", readerOf<AnalysisResult>(), R"({"source_preserved":"yes"})"},
        WrongTypeCase{"DocumentTextResult", readerOf<DocumentTextResult>(), R"({"char_count":"7"})"},
        WrongTypeCase{"DocumentTextResult", readerOf<DocumentTextResult>(),
                      R"({"sections":[{"name":5}]})"},
        WrongTypeCase{"DocumentTextResult", readerOf<DocumentTextResult>(), R"({"note":false})"},
        WrongTypeCase{"DocumentFileInfo", readerOf<DocumentFileInfo>(), R"({"filename":1})"},
        WrongTypeCase{"DocumentFileInfo", readerOf<DocumentFileInfo>(), R"({"size":"1"})"},
        WrongTypeCase{"DocumentDraft", readerOf<DocumentDraft>(), R"({"content":{"title":1}})"},
        WrongTypeCase{"DocumentDraft", readerOf<DocumentDraft>(), R"({"preview_text":[]})"},
        WrongTypeCase{"AssistantResult", readerOf<AssistantResult>(), R"({"sends_email":"no"})"},
        WrongTypeCase{"AssistantResult", readerOf<AssistantResult>(), R"({"tool":1})"},
        WrongTypeCase{"PresentationFileInfo", readerOf<PresentationFileInfo>(),
                      R"({"slide_count":"3"})"},
        WrongTypeCase{"PresentationFileInfo", readerOf<PresentationFileInfo>(), R"({"theme":1})"},
        WrongTypeCase{"PresentationDraft", readerOf<PresentationDraft>(), R"({"slide_count":7.0})"},
        WrongTypeCase{"PresentationDraft", readerOf<PresentationDraft>(), R"({"used_llm":1})"},
        WrongTypeCase{"RegisteredApp", readerOf<RegisteredApp>(), R"({"implemented":"true"})"},
        WrongTypeCase{"RegisteredApp", readerOf<RegisteredApp>(), R"({"name":1})"},
        WrongTypeCase{"BackendStatus", readerOf<BackendStatus>(),
                      R"({"dev_catalog_lab":{"enabled":"yes"}})"},
        WrongTypeCase{"BackendStatus", readerOf<BackendStatus>(), R"({"modules":{}})"},
        WrongTypeCase{"BackendStatus", readerOf<BackendStatus>(), R"({"modules":[{"ready":1}]})"},
        WrongTypeCase{"BackendStatus", readerOf<BackendStatus>(), R"({"version":1})"},
        WrongTypeCase{"HealthResponse", readerOf<HealthResponse>(), R"({"checks":[]})"},
        WrongTypeCase{"HealthResponse", readerOf<HealthResponse>(), R"({"status":200})"},
        WrongTypeCase{"EchoResponse", readerOf<EchoResponse>(), R"({"message":1})"},
        WrongTypeCase{"EchoResponse", readerOf<EchoResponse>(), R"({"echoed":"true"})"}));

// The same fields as WrongTypeCase, but a type of its own, so a row of one table cannot be handed
// to the suite that expects the opposite.
struct LenientCase {
    const char* record;
    Reader read;
    const char* json;
};

class RecordLenientMembers : public ::testing::TestWithParam<LenientCase> {};

// Nulls count as missing, and the members whose other values have a meaning never fail.
TEST_P(RecordLenientMembers, NeverFail) {
    // The parse is covered as well, so a typing slip in the JSON of a row shows up as a failure
    // here. The values read are not looked at; for several of these members the tests further down
    // do that.
    EXPECT_NO_THROW(GetParam().read(parseJson(std::string_view(GetParam().json))))
        << GetParam().record << " " << GetParam().json;
}

// Read this beside the table above, as the line between them is fine. For BackendStatus, `modules`
// must be a list: `{}` throws, while elements that are no objects, as in `[1,"x",null]`, pass, and
// an object element with `ready` as a number throws again. For AnalysisResult, a numeric `file_id`
// throws alone but passes next to a textual `id`, because the fallback is then not needed.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordLenientMembers,
    ::testing::Values(
        LenientCase{"AppExecutionResult", readerOf<AppExecutionResult>(),
                    R"({"text":null,"content":5,"allowed_actions":"copy","model":null})"},
        LenientCase{"DocumentTextResult", readerOf<DocumentTextResult>(), R"({"sections":"none"})"},
        LenientCase{"DocumentDraft", readerOf<DocumentDraft>(),
                    R"({"content":[1],"note":null})"},
        LenientCase{"DocumentDraft", readerOf<DocumentDraft>(),
                    R"({"content":{"questions":"q","placeholders":7}})"},
        LenientCase{"AssistantResult", readerOf<AssistantResult>(), R"({"missing":{}})"},
        LenientCase{"BackendStatus", readerOf<BackendStatus>(),
                    R"({"dev_catalog_lab":"on","usage_meter":[],"modules":[1,"x",null]})"},
        LenientCase{"AnalysisResult", readerOf<AnalysisResult>(), R"({"id":"a","file_id":5})"},
        LenientCase{"SheetInspection", readerOf<SheetInspection>(),
                    R"({"sheets":null,"columns":null,"preview_rows":[1,"r"],"sheet":[1]})"},
        LenientCase{"SheetPlan", readerOf<SheetPlan>(), R"({"executable":"yes","summary":{}})"},
        LenientCase{"SheetResultFile", readerOf<SheetResultFile>(), R"({"id":7,"warnings":null})"}));

// Two ways of reading a list meet here: lists of text turn every element into its text form, and
// lists of objects drop what is not an object.
TEST(SheetRecords, MembersReadAsTextFormsAndOnlyObjectsCountAsColumnsAndRows) {
    const SheetInspection inspection = SheetInspection::fromJson(parseJson(
        R"({"sheets":["Q1",2],"sheet":3,"columns":[{"name":"a"},"b",null],"preview_rows":[[1],{"row":1}],)"
        R"("warnings":[null],"preview_text":"Read"})"));
    // The number 2 becomes the text "2" instead of being dropped or refused, so the list keeps its
    // length.
    EXPECT_EQ(inspection.sheets(), (std::vector<std::string>{"Q1", "2"}));
    EXPECT_EQ(inspection.sheet(), std::optional<std::string>("3"));
    // Three elements go in and one comes out: the text "b" and the null are skipped without an
    // error.
    EXPECT_EQ(inspection.columns(), (std::vector<Json>{parseJson(R"({"name":"a"})")}));
    // The row `[1]` is an array, not an object, so it is skipped like the plain values among the
    // columns.
    EXPECT_EQ(inspection.previewRows(), (std::vector<Json>{parseJson(R"({"row":1})")}));
    // A null inside a list is an element and reads as the text "null". That differs from a null in
    // place of a whole member, which counts as missing.
    EXPECT_EQ(inspection.warnings(), (std::vector<std::string>{"null"}));
    EXPECT_EQ(inspection.previewText(), std::optional<std::string>("Read"));

    // A null `sheet` and an absent `preview_text` both come out as no value, which callers can
    // tell from an empty text.
    const SheetInspection empty = SheetInspection::fromJson(parseJson(R"({"sheet":null})"));
    EXPECT_TRUE(empty.sheets().empty());
    EXPECT_FALSE(empty.sheet().has_value());
    EXPECT_FALSE(empty.previewText().has_value());

    // Only the JSON value true makes a plan executable. The number 1 reads as false, and it does
    // so without an error, unlike flags such as `used_llm` that throw on a number.
    EXPECT_FALSE(SheetPlan::fromJson(parseJson(R"({"executable":1})")).executable());
    const SheetPlan plan =
        SheetPlan::fromJson(parseJson(R"({"executable":true,"changes":["c",1.5],"summary":null,"preview_text":4})"));
    EXPECT_TRUE(plan.executable());
    // A fraction keeps its written form here: 1.5 becomes "1.5".
    EXPECT_EQ(plan.changes(), (std::vector<std::string>{"c", "1.5"}));
    EXPECT_FALSE(plan.summary().has_value());
    EXPECT_EQ(plan.previewText(), std::optional<std::string>("4"));

    // Warnings that the reply does not speak of are none, not an empty list that would clear
    // the ones shown.
    const SheetResultFile silent = SheetResultFile::fromJson(parseJson(R"({"filename":"out.xlsx"})"));
    // The two missing-value styles differ within one record: `id` falls back to an empty text,
    // while `filename` and `warnings` are optionals that stay without a value.
    EXPECT_EQ(silent.id(), "");
    EXPECT_EQ(silent.filename(), std::optional<std::string>("out.xlsx"));
    EXPECT_FALSE(silent.warnings().has_value());
    const SheetResultFile cleared = SheetResultFile::fromJson(parseJson(R"({"id":"r1","warnings":[]})"));
    EXPECT_EQ(cleared.id(), "r1");
    // The inner empty vector is spelled out because an optional built from empty braces would hold
    // nothing, and the check would then expect the silent case instead of the cleared one.
    EXPECT_EQ(cleared.warnings(), std::optional<std::vector<std::string>>(std::vector<std::string>{}));
}

// The body is compared as text, not as parsed JSON, so a change in the order of members fails here
// even when the content is equal.
TEST(SheetChangeRequest, BodyKeepsItsMembersAndTheOptionsInOrder) {
    // Designated initialisers have to follow the order in which the struct declares its fields, so
    // reordering the fields there stops this from compiling.
    SheetChangeRequest request{.toolId = "clean", .fileId = "f1", .sheet = "S", .instruction = "Trim",
                               .secondFileId = "", .options = {}};
    // The key "b" goes in before "a" on purpose. A container that sorts its keys would write
    // `{"a":"1","b":"2"}` and fail the comparison below.
    request.options["b"] = "2";
    request.options["a"] = "1";
    // An empty `secondFileId` is still sent as an empty text; the member is not left out of the
    // body.
    EXPECT_EQ(toJsonText(request.toJson()),
              R"({"tool_id":"clean","file_id":"f1","sheet":"S","instruction":"Trim","second_file_id":"","options":{"b":"2","a":"1"}})");
}

// Covers how `text` and `content` share a reply: textual content stands in for a missing text, and
// structured content stays content.
TEST(AppExecutionResult, TextFallsBackToTextualContent) {
    const auto onlyContent = AppExecutionResult::fromJson(parseJson(R"({"content":"Hello"})"));
    EXPECT_EQ(onlyContent.text(), "Hello");
    // Once the string has been taken as the text, `content()` has no value, so a caller that shows
    // both does not show "Hello" twice.
    EXPECT_FALSE(onlyContent.content().has_value());
    EXPECT_EQ(onlyContent.note(), "");

    // The null text opens the way for the fallback, but an object is not text, so `text()` stays
    // empty and the object is kept whole for the caller.
    const auto nullText =
        AppExecutionResult::fromJson(parseJson(R"({"text":null,"content":{"rows":[1]}})"));
    EXPECT_EQ(nullText.text(), "");
    ASSERT_TRUE(nullText.content().has_value());
    // Compared as compact text, which also shows that the nested list came through unchanged.
    EXPECT_EQ(toJsonText(*nullText.content()), R"({"rows":[1]})");

    // With both present, `text` wins. The odd `allowed_actions` elements, a number and a null,
    // must not make the read fail.
    const auto both = AppExecutionResult::fromJson(
        parseJson(R"({"text":"T","content":"C","note":"N","allowed_actions":[1,null]})"));
    EXPECT_EQ(both.text(), "T");
    EXPECT_EQ(both.note(), "N");
}

TEST(SimpleRecords, MissingMembersTakeTheirDefaults) {
    // An object without members, not a JSON null: each reader below starts from a reply that has
    // the right outer shape and says nothing.
    const Json empty = Json::object();
    // File names fall back to a usable name, while ids and other texts fall back to an empty text.
    // Code that tests for an empty filename would therefore not notice a missing one.
    EXPECT_EQ(StoredUpload::fromJson(empty).filename(), "upload");
    EXPECT_EQ(StoredUpload::fromJson(empty).id(), "");
    EXPECT_EQ(DocumentFileInfo::fromJson(empty).filename(), "document.docx");
    EXPECT_EQ(PresentationFileInfo::fromJson(empty).slideCount(), 0);
    EXPECT_EQ(PresentationDraft::fromJson(empty).slideCount(), 0);
    EXPECT_EQ(PresentationDraft::fromJson(empty).outlineText(), "");
    EXPECT_EQ(EchoResponse::fromJson(empty).message(), "");
    EXPECT_TRUE(DocumentDraft::fromJson(empty).questions().empty());
    // The same defaults have to hold when the members are present but null, for text and for
    // numbers alike.
    const Json nulls = parseJson(R"({"filename":null,"slide_count":null})");
    EXPECT_EQ(StoredUpload::fromJson(nulls).filename(), "upload");
    EXPECT_EQ(PresentationFileInfo::fromJson(nulls).slideCount(), 0);
    // The whole number 7 is read as it stands, which shows that the zeros above are defaults and
    // not a constant; 7.0 is refused in the table of wrong types.
    EXPECT_EQ(PresentationDraft::fromJson(parseJson(R"({"slide_count":7})")).slideCount(), 7);
}

// The order of choice is `id`, then `file_id`. The last case matters most: a null `id` counts as
// missing, so the result is "f1" and not an empty id.
TEST(AnalysisResult, IdFallsBackToFileId) {
    EXPECT_EQ(AnalysisResult::fromJson(parseJson(R"({"file_id":"f1"})")).id(), "f1");
    EXPECT_EQ(AnalysisResult::fromJson(parseJson(R"({"id":"i1","file_id":"f1"})")).id(), "i1");
    EXPECT_EQ(AnalysisResult::fromJson(parseJson(R"({"id":null,"file_id":"f1"})")).id(), "f1");
}

TEST(DocumentTextResult, SectionsSkipNonObjectsAndCountUtf16Units) {
    // The reply carries no `char_count` at the top, so the count has to be worked out from the
    // text. One of the three sections is a bare string.
    const auto r = DocumentTextResult::fromJson(parseJson(
        R"({"text":"a😀é","sections":[{"text":"abc"},"bare",{"name":"Methods","char_count":10}]})"));
    // One unit for "a", two for the emoji and one for "é" make the 4 expected below; counting
    // bytes would give 7 and counting code points 3.
    EXPECT_EQ(r.text(), "a😀é");
    EXPECT_EQ(r.charCount(), 4);  // the emoji is a surrogate pair
    // An ASSERT, because the lines below index into the list and would read past its end if a
    // section were missing.
    ASSERT_EQ(r.sections().size(), 2u);
    EXPECT_EQ(r.sections()[0].name(), "Section");
    EXPECT_EQ(r.sections()[0].charCount(), 3);
    EXPECT_EQ(r.sections()[1].name(), "Methods");
    EXPECT_EQ(r.sections()[1].text(), "");
    // A count in the reply wins over the text: this section has no text at all and still reports
    // 10.
    EXPECT_EQ(r.sections()[1].charCount(), 10);

    // `preview_text` comes before `text` when both are there; a null one gives way, as the next
    // check shows.
    EXPECT_EQ(DocumentTextResult::fromJson(parseJson(R"({"preview_text":"P","text":"T"})")).text(),
              "P");
    EXPECT_EQ(DocumentTextResult::fromJson(parseJson(R"({"preview_text":null,"text":"T"})")).text(),
              "T");
    // The top-level count follows the same rule as a section's: 99 is kept although the text "T"
    // has a single unit.
    EXPECT_EQ(DocumentTextResult::fromJson(parseJson(R"({"text":"T","char_count":99})")).charCount(),
              99);
}

// The title comes from inside `content`; the one beside it is passed over even though it is a
// valid text.
TEST(DocumentDraft, ReadsTitleAndQuestionsFromContent) {
    const auto d = DocumentDraft::fromJson(parseJson(
        R"({"title":"ignored","content":{"title":"Brief","questions":["Who?",3,null]},"preview_text":"# Brief","note":"n"})"));
    EXPECT_EQ(d.title(), "Brief");
    EXPECT_EQ(d.previewText(), "# Brief");
    EXPECT_EQ(d.note(), "n");
    // Questions are read like other text lists, so the number and the null stay as "3" and "null"
    // and the list keeps three entries.
    EXPECT_EQ(d.questions(), (std::vector<std::string>{"Who?", "3", "null"}));
}

// An entry of `missing` that is a number is kept in its text form, so the list still names as many
// items as the reply did.
TEST(AssistantResult, MissingTakesTextForms) {
    const auto r = AssistantResult::fromJson(parseJson(R"({"preview_text":"x","missing":["date",3]})"));
    EXPECT_EQ(r.missing(), (std::vector<std::string>{"date", "3"}));
    EXPECT_EQ(r.previewText(), "x");
}

// A check's value is stored as text first and then compared with "ok", so a value of any type can
// be shown while only that exact text passes.
TEST(HealthResponse, ChecksKeepTextFormsAndOnlyExactOkCounts) {
    const auto h =
        HealthResponse::fromJson(parseJson(R"({"checks":{"api":"ok","database":true,"cache":1}})"));
    EXPECT_EQ(h.checks().at("database"), "true");
    EXPECT_EQ(h.checks().at("cache"), "1");
    EXPECT_TRUE(h.apiOk());
    // The database check is true in the reply, but its stored form is "true", which is not "ok",
    // so it counts as failing.
    EXPECT_FALSE(h.databaseOk());
    // The comparison respects case: "OK" does not pass.
    EXPECT_FALSE(HealthResponse::fromJson(parseJson(R"({"checks":{"api":"OK"}})")).apiOk());
    EXPECT_TRUE(HealthResponse::fromJson(Json::object()).checks().empty());
}

TEST(BackendStatus, FeaturesNotObjectsReadAsOff) {
    // `usage_meter` is absent and `code_required` is missing inside the other feature, so both
    // kinds of gap are tried in one reply and read as false.
    const auto s = BackendStatus::fromJson(parseJson(R"({"dev_catalog_lab":{"enabled":true}})"));
    EXPECT_TRUE(s.devCatalogLab().enabled());
    EXPECT_FALSE(s.devCatalogLab().codeRequired());
    EXPECT_FALSE(s.usageMeter().enabled());
    // A bare true in place of the feature's object does not switch it on: only an object with
    // `enabled` inside can.
    const auto t = BackendStatus::fromJson(
        parseJson(R"({"usage_meter":{"enabled":true,"code_required":true},"dev_catalog_lab":true})"));
    EXPECT_TRUE(t.usageMeter().codeRequired());
    EXPECT_FALSE(t.devCatalogLab().enabled());
}

// Lengths are in UTF-16 units, not bytes. "é€" takes five bytes in UTF-8 but two units, while each
// emoji lies outside the basic plane and takes two, so a pair of them gives 4.
TEST(RecordReading, Utf16LengthCountsSurrogatePairsTwice) {
    EXPECT_EQ(utf16Length(""), 0);
    EXPECT_EQ(utf16Length("abc"), 3);
    EXPECT_EQ(utf16Length("é€"), 2);
    EXPECT_EQ(utf16Length("😀😀"), 4);
}

}  // namespace
}  // namespace quillon
