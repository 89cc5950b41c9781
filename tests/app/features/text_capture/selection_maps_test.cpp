/*
 * Pins how loosely typed key/value replies turn into selection values and how those values are
 * sent back out. Table rows pair an input map with the expected result, and two parameterized
 * suites push them through the fromMap functions of the context and the outcome; plain tests cover
 * the sanitizer, the outgoing entries, the source label, the outcome factories and asChannelMap.
 * One full capture reply is shared by both tables and the outgoing test, so an edit to it shifts
 * expectations in all three. A row's name doubles as its test name and as what gtest prints for
 * it.
 */
#include "app/features/text_capture/selection_context.h"
#include "app/features/text_capture/selection_outcome.h"
#include "app/features/text_capture/selection_reply_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace quillon {
namespace {

using engine::EncodableValue;

// All sixteen fields, starting from the defaults a missing key reads as.
struct ContextFields {
    // Rows name only the fields they change, in declaration order as designated initializers
    // demand. An omitted field takes the initializer written here, so changing one alters the
    // expectation of each row that leaves it out.
    QString text{};
    QString hwnd{};
    QString controlHwnd{};
    std::int64_t processId = 0;
    QString processName{};
    QString windowTitle{};
    QString appKind = "generic";
    QString className{};
    QString automationId{};
    QString runtimeId{};
    QString captureMethod = "selection";
    QString replaceStrategy = "none";
    bool canNativeReplace = false;
    // Unreadable bounds read as -1, while an unreadable processId reads as 0, so the two kinds of
    // integer field cannot share one fallback.
    std::int64_t selStart = -1;
    std::int64_t selEnd = -1;
    // The two flags default in opposite directions: a missing key leaves this one true and
    // canNativeReplace false. That is why text "false" here still expects true.
    bool clipboardRestored = true;

    // The defaulted comparison picks up a new member by itself, but fieldsOf and PrintTo have to
    // be extended by hand.
    friend bool operator==(const ContextFields&, const ContextFields&) = default;
};

// The braces fill the struct by position, so the accessors must follow its declaration order.
// Swapping neighbours of the same type, such as hwnd and controlHwnd, would still compile.
ContextFields fieldsOf(const SelectionContext& c) {
    return {c.text(),         c.hwnd(),          c.controlHwnd(),     c.processId(),       c.processName(),
            c.windowTitle(),  c.appKind(),       c.className(),       c.automationId(),    c.runtimeId(),
            c.captureMethod(), c.replaceStrategy(), c.canNativeReplace(), c.selStart(), c.selEnd(),
            c.clipboardRestored()};
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of its type.
// QString goes through toStdString to reach a standard stream, and the flags print as 0 or 1.
void PrintTo(const ContextFields& f, std::ostream* os) {
    *os << "{text=" << f.text.toStdString() << " hwnd=" << f.hwnd.toStdString()
        << " controlHwnd=" << f.controlHwnd.toStdString() << " processId=" << f.processId
        << " processName=" << f.processName.toStdString() << " windowTitle=" << f.windowTitle.toStdString()
        << " appKind=" << f.appKind.toStdString() << " className=" << f.className.toStdString()
        << " automationId=" << f.automationId.toStdString() << " runtimeId=" << f.runtimeId.toStdString()
        << " captureMethod=" << f.captureMethod.toStdString()
        << " replaceStrategy=" << f.replaceStrategy.toStdString() << " canNativeReplace=" << f.canNativeReplace
        << " selStart=" << f.selStart << " selEnd=" << f.selEnd << " clipboardRestored=" << f.clipboardRestored
        << "}";
}

struct ContextCase {
    const char* name;
    ChannelMap map;
    ContextFields expected;
};

// Without this gtest would fall back to dumping the bytes of the whole row.
void PrintTo(const ContextCase& c, std::ostream* os) { *os << c.name; }

class ContextFromMap : public testing::TestWithParam<ContextCase> {};

// One comparison covers all sixteen fields, so a row that sets a single key also proves that the
// other fields kept their defaults.
TEST_P(ContextFromMap, ReadsEveryKeyWithItsDefaultAndTypeRule) {
    EXPECT_EQ(fieldsOf(SelectionContext::fromMap(GetParam().map)), GetParam().expected);
}

// Holds the sixteen context keys plus ok and code, which only the outcome reads. There is no
// method key, so an outcome built from it takes its method from replaceStrategy.
const ChannelMap kFullCapture{
    {"ok", true},
    {"code", "ok"},
    {"text", "Hello"},
    {"hwnd", "1311242"},
    {"controlHwnd", "0"},
    {"processId", std::int32_t{4242}},
    {"processName", "winword.exe"},
    {"windowTitle", "Draft.docx - Word"},
    {"appKind", "word"},
    {"className", "_WwG"},
    {"automationId", "Body"},
    {"runtimeId", "42,7,-3"},
    {"captureMethod", "word_com"},
    {"replaceStrategy", "word_com"},
    {"canNativeReplace", true},
    {"selStart", std::int32_t{-1}},
    {"selEnd", std::int32_t{-1}},
    {"clipboardRestored", true},
};

// Text fields take the text form of a number or boolean, so 2.0 becomes "2.0". Integer fields take
// integers or text that is an integer from end to end: "+5" gives 5, but "12abc", " 4", 12.0 and
// true fall back. Flags react only to a real boolean. In the last row the literal is split after
// \x07 because a hex escape would swallow the following d. The name generator requires row names
// that are unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, ContextFromMap,
    testing::ValuesIn(std::vector<ContextCase>{
        {"EmptyMapGivesEveryDefault", {}, {}},
        {"NullsGiveTheDefaultsToo",
         {{"text", {}}, {"appKind", {}}, {"captureMethod", {}}, {"replaceStrategy", {}}, {"processId", {}},
          {"selStart", {}}, {"canNativeReplace", {}}, {"clipboardRestored", {}}},
         {}},
        {"AFullCaptureReply",
         kFullCapture,
         {"Hello", "1311242", "0", 4242, "winword.exe", "Draft.docx - Word", "word", "_WwG", "Body", "42,7,-3",
          "word_com", "word_com", true, -1, -1, true}},
        {"PresentEmptyTextIsKeptNotDefaulted", {{"appKind", ""}, {"captureMethod", ""}}, {.appKind = "", .captureMethod = ""}},
        {"WindowHandleAsAnIntegerBecomesItsDecimalText",
         {{"hwnd", std::int64_t{123456789012}}, {"controlHwnd", std::int32_t{0}}},
         {.hwnd = "123456789012", .controlHwnd = "0"}},
        {"NonTextInTextFieldsBecomesItsTextForm",
         {{"text", std::int32_t{42}}, {"windowTitle", 3.5}, {"processName", true}, {"runtimeId", 2.0}},
         {.text = "42", .processName = "true", .windowTitle = "3.5", .runtimeId = "2.0"}},
        {"ProcessIdAsTextDigits", {{"processId", "1234"}}, {.processId = 1234}},
        {"ProcessIdAsSignedText", {{"processId", "-7"}, {"selStart", "+5"}}, {.processId = -7, .selStart = 5}},
        {"ProcessIdAsInt64", {{"processId", std::int64_t{9000000000}}}, {.processId = 9000000000}},
        {"ARealIsNotAnInteger", {{"processId", 12.0}, {"selStart", 3.0}}, {.processId = 0, .selStart = -1}},
        {"TextThatIsNotAnIntegerFallsBack",
         {{"processId", "12abc"}, {"selStart", " 4"}, {"selEnd", "abc"}},
         {.processId = 0, .selStart = -1, .selEnd = -1}},
        {"ABooleanIsNotAnInteger", {{"processId", true}, {"selEnd", false}}, {.processId = 0, .selEnd = -1}},
        {"TooLargeForSixtyFourBitsFallsBack", {{"selStart", "99999999999999999999"}}, {.selStart = -1}},
        {"EditControlBounds", {{"selStart", std::int32_t{3}}, {"selEnd", std::int32_t{9}}}, {.selStart = 3, .selEnd = 9}},
        {"OnlyTheBooleanTrueAllowsNativeReplace",
         {{"canNativeReplace", "true"}}, {.canNativeReplace = false}},
        {"AnIntegerIsNotABooleanForNativeReplace", {{"canNativeReplace", std::int32_t{1}}}, {.canNativeReplace = false}},
        {"OnlyTheBooleanFalseMeansTheClipboardWasNotRestored",
         {{"clipboardRestored", false}}, {.clipboardRestored = false}},
        {"TextFalseOrZeroLeavesClipboardRestored",
         {{"clipboardRestored", "false"}, {"canNativeReplace", std::int32_t{0}}},
         {.clipboardRestored = true}},
        {"CapturedTextIsSanitized",
         {{"text", "a\r\nb\rc\x07" "d\te"}},
         {.text = "a\nb\ncd\te"}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SanitizeCapturedText, UnifiesLineEndsAndDropsControlCharactersButTabAndLineFeed) {
    QString all;
    // Runs through the 32 code units below 0x20 in ascending order. Only 0x09, 0x0A and 0x0D leave
    // a trace; 0x0B and 0x0C sit between the last two and are dropped.
    for (char16_t c = 0; c < 0x20; ++c) all.append(QChar(c));
    all.append(QChar(0x7F));
    all.append(QString::fromUtf8("é😀"));
    // CR at 0x0D becomes a line feed, so two line feeds survive next to the tab.
    EXPECT_EQ(SelectionContext::sanitizeCapturedText(all), QString("\t\n\n") + QChar(0x7F) + QString::fromUtf8("é😀"));
    // Two CR LF pairs and a lone CR make three line feeds, which shows that a pair is replaced as
    // one unit and not character by character.
    EXPECT_EQ(SelectionContext::sanitizeCapturedText("\r\n\r\n\r"), "\n\n\n");
    // The reversed order is no pair, so each character counts as its own line end.
    EXPECT_EQ(SelectionContext::sanitizeCapturedText("\n\r"), "\n\n");
}

// The entries come back as a sequence, not a map, so their order is part of the contract and is
// compared index by index.
TEST(ContextToChannelMap, SendsTheSixteenKeysInFieldOrderWithTheirTypes) {
    ChannelMap capture = kFullCapture;
    // The CR LF collapses into one line feed and the 0x01 disappears, so the outgoing text differs
    // from the incoming one.
    capture["text"] = "line\r\nnext\x01";
    capture["processId"] = "77";  // read leniently, sent back as an integer
    const auto entries = SelectionContext::fromMap(capture).toChannelMap();

    // ok and code do not travel with the context. The bounds went in as 32-bit integers and are
    // expected back as 64-bit ones.
    const std::vector<std::pair<std::string, EncodableValue>> expected{
        {"text", "line\nnext"},  // the sanitized text, not what the host sent
        {"hwnd", "1311242"},
        {"controlHwnd", "0"},
        {"processId", std::int64_t{77}},
        {"processName", "winword.exe"},
        {"windowTitle", "Draft.docx - Word"},
        {"appKind", "word"},
        {"className", "_WwG"},
        {"automationId", "Body"},
        {"runtimeId", "42,7,-3"},
        {"captureMethod", "word_com"},
        {"replaceStrategy", "word_com"},
        {"canNativeReplace", true},
        {"selStart", std::int64_t{-1}},
        {"selEnd", std::int64_t{-1}},
        {"clipboardRestored", true},
    };
    // Stops the test on a length mismatch, since the loop would otherwise index past the end of a
    // shorter list.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].first, expected[i].first) << "at " << i;
        EXPECT_EQ(entries[i].second, expected[i].second) << "key " << expected[i].first;
    }
}

// Starts from an empty map and goes through both conversions, to show that defaults are written
// out explicitly: an absent hwnd leaves as empty text, not as null or a missing key.
TEST(ContextToChannelMap, DefaultsTravelWithTheirTypesToo) {
    const auto map = asChannelMap(toEncodableMap(SelectionContext::fromMap({}).toChannelMap()));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->at("hwnd"), EncodableValue(""));
    EXPECT_EQ(map->at("appKind"), EncodableValue("generic"));
    EXPECT_EQ(map->at("selEnd"), EncodableValue(std::int64_t{-1}));
    EXPECT_EQ(map->at("canNativeReplace"), EncodableValue(false));
    EXPECT_EQ(map->at("clipboardRestored"), EncodableValue(true));
}

struct LabelCase {
    const char* title;
    const char* process;
    const char* kind;
    const char* label;
};

// A non-blank title wins and is followed by the process in parentheses, even when the process is
// empty, as in "Inbox ()". A blank title falls back to the process, then to the kind. Trimming
// also covers the byte order mark and the no-break space. The literal is split before Budget
// because B is a hex digit and would be read into the escape.
TEST(ContextSourceLabel, NamesTheSourceByTitleProcessOrKind) {
    const std::vector<LabelCase> cases{
        {"  Report.docx - Word \t", "winword.exe", "word", "Report.docx - Word (winword.exe)"},
        {"", "notepad.exe", "notepad", "notepad.exe"},
        {"   ", "notepad.exe", "notepad", "notepad.exe"},
        {"", "", "browser", "browser"},
        {"Inbox", "", "outlook", "Inbox ()"},
        {"\xEF\xBB\xBF" "Budget\xC2\xA0", "excel.exe", "excel", "Budget (excel.exe)"},
    };
    for (const auto& c : cases) {
        const auto context = SelectionContext::fromMap({{"windowTitle", c.title}, {"processName", c.process}, {"appKind", c.kind}});
        EXPECT_EQ(context.sourceLabel().toStdString(), c.label) << "title '" << c.title << "'";
    }
}

struct OutcomeCase {
    const char* name;
    ChannelMap map;
    bool ok;
    QString code{};
    QString message{};
    // Left empty when no context may be present. An empty string would instead demand a context
    // whose text is empty.
    std::optional<QString> contextText;  // present when a context is expected
    std::optional<QString> method;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class OutcomeFromMap : public testing::TestWithParam<OutcomeCase> {};

TEST_P(OutcomeFromMap, ReadsTheReplyWithItsDefaults) {
    const auto& c = GetParam();
    const auto outcome = SelectionOutcome::fromMap(c.map);
    EXPECT_EQ(outcome.ok(), c.ok);
    EXPECT_EQ(outcome.code(), c.code);
    EXPECT_EQ(outcome.message(), c.message);
    // Presence has to agree before the text is compared; otherwise the dereference below could hit
    // an empty optional.
    ASSERT_EQ(outcome.context().has_value(), c.contextText.has_value());
    if (c.contextText) {
        EXPECT_EQ(outcome.context()->text(), *c.contextText);
    }
    // Compares two optionals, so a row without a method demands that none is set; a method of
    // empty text would not match.
    EXPECT_EQ(outcome.method(), c.method);
}

// Expected when a failing reply has no message or a null one. A message that is present but empty
// stays empty.
const QString kOperationFailed = "The selection operation failed.";

// Only the boolean true counts as success. A missing code then reads "ok", and "failed" otherwise,
// but a given code is kept even if it contradicts ok. A context needs success and a non-empty
// window handle; the integer 65552 qualifies through its text form. The method key comes first,
// then replaceStrategy. The row that fails with method 5 shows that a failure never looks at the
// method, because the same value in a success throws.
INSTANTIATE_TEST_SUITE_P(
    Replies, OutcomeFromMap,
    testing::ValuesIn(std::vector<OutcomeCase>{
        {"CaptureSuccess", kFullCapture, true, "ok", "", QString("Hello"), QString("word_com")},
        {"SuccessWithoutWindowHasNoContext", {{"ok", true}, {"code", "ok"}}, true, "ok", "", {}, {}},
        {"SuccessWithEmptyWindowHasNoContext", {{"ok", true}, {"hwnd", ""}, {"text", "x"}}, true, "ok", "", {}, {}},
        {"WindowHandleAsIntegerStillNamesAWindow",
         {{"ok", true}, {"hwnd", std::int64_t{65552}}, {"text", "x"}}, true, "ok", "", QString("x"), {}},
        {"OkAsTextIsAFailure", {{"ok", "true"}}, false, "failed", kOperationFailed, {}, {}},
        {"OkAsIntegerIsAFailure", {{"ok", std::int32_t{1}}, {"code", "ok"}}, false, "ok", kOperationFailed, {}, {}},
        {"EmptyMapIsAFailure", {}, false, "failed", kOperationFailed, {}, {}},
        {"NullCodeAndMessageTakeTheDefaults", {{"ok", false}, {"code", {}}, {"message", {}}}, false, "failed",
         kOperationFailed, {}, {}},
        {"HostFailurePassesThrough",
         {{"ok", false}, {"code", "no_target"}, {"message", "No foreground application is available to capture from."}},
         false, "no_target", "No foreground application is available to capture from.", {}, {}},
        {"NonTextCodeIsItsTextForm", {{"ok", false}, {"code", std::int32_t{7}}}, false, "7", kOperationFailed, {}, {}},
        {"EmptyCodeAndMessageStayEmpty", {{"ok", false}, {"code", ""}, {"message", ""}}, false, "", "", {}, {}},
        {"FailureIgnoresContextKeysAndMethod",
         [] { auto m = kFullCapture; m["ok"] = false; m["method"] = std::int32_t{5}; return m; }(), false, "ok",
         kOperationFailed, {}, {}},
        {"ReplaceSuccessNamesItsMethod", {{"ok", true}, {"code", "ok"}, {"method", "em_replace_sel"}}, true, "ok", "",
         {}, QString("em_replace_sel")},
        {"MethodFallsBackToReplaceStrategy",
         {{"ok", true}, {"replaceStrategy", "em_replace_sel"}}, true, "ok", "", {}, QString("em_replace_sel")},
        {"MethodWinsOverReplaceStrategy",
         {{"ok", true}, {"method", "clipboard_paste"}, {"replaceStrategy", "value_pattern"}}, true, "ok", "", {},
         QString("clipboard_paste")},
        {"NullMethodAndStrategyGiveNoMethod", {{"ok", true}, {"method", {}}, {"replaceStrategy", {}}}, true, "ok", "",
         {}, {}},
        {"NonTextStrategyGivesNoMethod", {{"ok", true}, {"replaceStrategy", std::int32_t{3}}}, true, "ok", "", {}, {}},
    }),
    [](const auto& info) { return std::string(info.param.name); });

// A replaceStrategy that is not text is quietly ignored, but a method that is not text makes the
// reply unusable. This plain test can share the suite name because the table's tests run under the
// Replies/ prefix.
TEST(OutcomeFromMap, AMethodThatIsNeitherTextNorNullIsABrokenReply) {
    EXPECT_THROW(SelectionOutcome::fromMap({{"ok", true}, {"method", std::int32_t{5}}}), SelectionReplyError);
    EXPECT_THROW(SelectionOutcome::fromMap({{"ok", true}, {"method", false}}), SelectionReplyError);
}

// A failure ends up with neither context nor method, and a success supplies the code "ok" and an
// empty message by itself.
TEST(OutcomeFactories, SuccessAndFailCarryOnlyWhatTheyAreGiven) {
    const auto failed = SelectionOutcome::fail("clipboard_failed", "Could not open the clipboard.");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.code(), "clipboard_failed");
    EXPECT_EQ(failed.message(), "Could not open the clipboard.");
    EXPECT_FALSE(failed.context());
    EXPECT_FALSE(failed.method());

    const auto done = SelectionOutcome::success(std::nullopt, QString("word_com"));
    EXPECT_TRUE(done.ok());
    EXPECT_EQ(done.code(), "ok");
    EXPECT_TRUE(done.message().isEmpty());
    EXPECT_EQ(done.method(), QString("word_com"));
}

// Keys need not be text on the way in: the integer 1 is found under "1" and the boolean true under
// "true", while the values keep their types.
TEST(AsChannelMap, ReadsKeysByTheirTextFormAndRefusesNonMaps) {
    engine::EncodableMap raw{{EncodableValue(std::int32_t{1}), EncodableValue("x")},
                             {EncodableValue(true), EncodableValue(std::int32_t{2})},
                             {EncodableValue("ok"), EncodableValue(false)}};
    const auto map = asChannelMap(EncodableValue(raw));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->at("1"), EncodableValue("x"));
    EXPECT_EQ(map->at("true"), EncodableValue(std::int32_t{2}));
    EXPECT_EQ(map->at("ok"), EncodableValue(false));
    EXPECT_FALSE(asChannelMap(EncodableValue()));
    // A list is refused even when its only element is a valid map; nothing is unwrapped.
    EXPECT_FALSE(asChannelMap(EncodableValue(engine::EncodableList{EncodableValue(raw)})));
    EXPECT_FALSE(asChannelMap(EncodableValue("ok")));
}

}  // namespace
}  // namespace quillon
