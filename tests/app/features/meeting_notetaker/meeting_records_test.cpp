// The meeting records read from the backend's JSON, and their labels. Times are compared as
// instants, so a case names the zone it means.
#include "app/core/api/records/live_notes.h"
#include "app/core/api/records/meeting_labels.h"
#include "app/core/api/records/meeting_output.h"
#include "app/core/api/records/meeting_record_reading.h"
#include "app/core/api/records/meeting_summary.h"
#include "app/core/api/records/transcript_line.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include <cstdlib>
#include <time.h>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace quillon {

// Readable failure output for the records.
void PrintTo(const MeetingSummary& m, std::ostream* os) {
    // Printing in UTC makes two equal instants look the same whatever zone they were built in; an
    // absent time prints as "none".
    const auto time = [](const std::optional<QDateTime>& t) {
        return t ? t->toUTC().toString(Qt::ISODateWithMs).toStdString() : std::string("none");
    };
    *os << "{id=" << m.id.toStdString() << " title=" << m.title.toStdString() << " status=" << m.status.toStdString()
        << " participants=" << m.participants.toStdString() << " segments=" << m.segmentCount
        << " created=" << time(m.createdAt) << " scheduled=" << time(m.scheduledFor) << " start=" << time(m.startTime)
        << "}";
}
void PrintTo(const TranscriptLine& l, std::ostream* os) {
    *os << "{id=" << l.id.toStdString() << " text=" << l.text.toStdString() << " speaker=" << l.speakerLabel.toStdString()
        << " start=" << l.startMs << " interim=" << l.interim << "}";
}
void PrintTo(const MeetingOutput& o, std::ostream* os) {
    *os << "{id=" << o.id.toStdString() << " app=" << o.appId.toStdString() << " content=" << o.content.toStdString()
        << " stale=" << o.stale << " version=" << o.version << "}";
}
// Decisions and actions are printed only as counts, so notes that differ just inside one of those
// objects look alike in a failure message.
void PrintTo(const LiveNotes& n, std::ostream* os) {
    *os << "{id=" << n.id.toStdString() << " summary=" << n.summary.toStdString() << " topics=["
        << n.topics.join('|').toStdString() << "] keyPoints=[" << n.keyPoints.join('|').toStdString() << "] decisions="
        << n.decisions.size() << " actions=" << n.actions.size() << " questions=["
        << n.questions.join('|').toStdString() << "] provisional=" << n.provisional << "}";
}

namespace {

// The trailing defaults let a case give only the parts it needs; a date alone means midnight.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}
// The result depends on the zone of the process. The case tables are built before the tests run,
// so the zone must be the same again when their values are compared; FixedZone restores it for
// that reason.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// ---- MeetingSummary ----

struct SummaryCase {
    // This becomes part of the test's name through the lambda at the end of the table, so it must
    // be unique there and hold only letters, digits and underscores.
    const char* name;
    friend void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }
    // Kept as text so that each case passes through parseJson just before it is read, which
    // preserves differences such as 7.9 against "7".
    const char* json;
    MeetingSummary expected;
};

class MeetingSummaryReading : public testing::TestWithParam<SummaryCase> {};

TEST_P(MeetingSummaryReading, ReadsTheMeetingObject) {
    EXPECT_EQ(MeetingSummary::fromJson(parseJson(GetParam().json)), GetParam().expected);
}

// The largest count the record can hold; larger JSON numbers are expected to stop here rather than
// wrap.
constexpr int kIntMax = std::numeric_limits<int>::max();

// In the full object, scheduled_for has no zone and is read as local time, while start_time
// 14:07:30.250+01:00 is 13:07:30.250 UTC; the agenda and keep_audio members have no counterpart in
// the record. Missing, null or structured values give the defaults, but an empty text is kept.
// Numbers and booleans become text in text fields, yet a count must be a real number: 7.9 gives 7,
// -3 gives the default, and 1e300 stops at kIntMax.
INSTANTIATE_TEST_SUITE_P(
    Meetings, MeetingSummaryReading,
    testing::Values(
        SummaryCase{"AFullObject",
                    R"({"id":"m1","title":"Lab sync","status":"completed","participants":"Ana, Ben",)"
                    R"("segment_count":12,"created_at":"2026-03-01T09:00:00Z","scheduled_for":"2026-03-05 14:00",)"
                    R"("start_time":"2026-03-05T14:07:30.250+01:00","agenda":"x","keep_audio":true})",
                    {"m1", "Lab sync", "completed", "Ana, Ben", 12, utc(2026, 3, 1, 9), local(2026, 3, 5, 14),
                     utc(2026, 3, 5, 13, 7, 30, 250)}},
        SummaryCase{"AnEmptyObjectTakesTheDefaults", "{}", {}},
        SummaryCase{"NotAnObject", R"(["id","m1"])", {}},
        SummaryCase{"NullsTakeTheDefaults", R"({"id":null,"title":null,"status":null,"segment_count":null})", {}},
        SummaryCase{"AnEmptyTitleStaysEmpty", R"({"title":"","status":""})", {.title = "", .status = ""}},
        SummaryCase{"NumbersAndBooleansAsText", R"({"id":42,"title":1.5,"participants":true})",
                    {.id = "42", .title = "1.5", .participants = "true"}},
        SummaryCase{"AnObjectOrListWhereTextBelongsIsMissing", R"({"id":{"a":1},"title":[1],"status":{}})", {}},
        SummaryCase{"ACountInQuotesIsNoCount", R"({"segment_count":"7"})", {}},
        SummaryCase{"AFractionalCountIsTruncated", R"({"segment_count":7.9})", {.segmentCount = 7}},
        SummaryCase{"ANegativeCountIsNone", R"({"segment_count":-3})", {}},
        SummaryCase{"AHugeRealCountIsClamped", R"({"segment_count":1e300})", {.segmentCount = kIntMax}},
        SummaryCase{"AHugeIntegerCountIsClamped", R"({"segment_count":18446744073709551615})",
                    {.segmentCount = kIntMax}},
        SummaryCase{"ABooleanCountIsNoCount", R"({"segment_count":true})", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TimeCase {
    const char* name;
    friend void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }
    const char* text;
    // No value means that the text must be refused.
    std::optional<QDateTime> expected;
};

class MeetingTimeParsing : public testing::TestWithParam<TimeCase> {};

TEST_P(MeetingTimeParsing, ParsesOnlyTheIsoForms) {
    // Each text is tried twice, directly and as a created_at member, so the parser and the record
    // reader cannot drift apart. A refused text must leave createdAt empty.
    EXPECT_EQ(parseMeetingTime(QString::fromUtf8(GetParam().text)), GetParam().expected);
    Json object = Json::object();
    // Assigned as a value rather than spliced into JSON text, so the tab, newline and non-ASCII
    // cases need no escaping.
    object["created_at"] = GetParam().text;
    EXPECT_EQ(MeetingSummary::fromJson(object).createdAt, GetParam().expected);
}

// An offset is taken off to reach UTC: 14:07+05:30 is 08:37 and 14:07-0200 is 16:07. Fractions are
// cut to milliseconds, so .123456 gives 123, and .5 means 500. The match covers the whole text, so
// a leading blank or a trailing newline fails. Impossible values such as 30 February, hour 24 or
// an offset of 24:00 are refused and not rolled over.
INSTANTIATE_TEST_SUITE_P(
    Meetings, MeetingTimeParsing,
    testing::Values(TimeCase{"Utc", "2026-03-05T14:07:00Z", utc(2026, 3, 5, 14, 7)},
                    TimeCase{"NoZoneIsLocal", "2026-03-05T14:07:09", local(2026, 3, 5, 14, 7, 9)},
                    TimeCase{"ABlankForTheT", "2026-03-05 14:07", local(2026, 3, 5, 14, 7)},
                    TimeCase{"ADateAlone", "2026-03-05", local(2026, 3, 5)},
                    TimeCase{"AFractionKeepsMilliseconds", "2026-03-05T14:07:00.123456Z",
                             utc(2026, 3, 5, 14, 7, 0, 123)},
                    TimeCase{"AShortFraction", "2026-03-05T14:07:00.5Z", utc(2026, 3, 5, 14, 7, 0, 500)},
                    TimeCase{"AnOffsetWithColon", "2026-03-05T14:07:00+05:30", utc(2026, 3, 5, 8, 37)},
                    TimeCase{"AnOffsetWithoutColon", "2026-03-05T14:07:00-0200", utc(2026, 3, 5, 16, 7)},
                    TimeCase{"AnOffsetOfHours", "2026-03-05T14:07+01", utc(2026, 3, 5, 13, 7)},
                    TimeCase{"Empty", "", std::nullopt},
                    TimeCase{"Blank", "  \t ", std::nullopt},
                    TimeCase{"PaddedFails", " 2026-03-05T14:07:00Z", std::nullopt},
                    TimeCase{"ATrailingNewlineFails", "2026-03-05T14:07:00Z\n", std::nullopt},
                    TimeCase{"NotADate", "yesterday", std::nullopt},
                    TimeCase{"NoSuchDay", "2026-02-30", std::nullopt},
                    TimeCase{"NoSuchHour", "2026-03-05T24:00", std::nullopt},
                    TimeCase{"AnOffsetOutOfRange", "2026-03-05T14:07+24:00", std::nullopt},
                    TimeCase{"NonAsciiDigits", "\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa6-03-05", std::nullopt},
                    TimeCase{"AZoneOnADateAlone", "2026-03-05Z", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeetingTimeParsing, ANullOrANumberIsNoTime) {
    // Comparing with a default record shows that both times stay empty and that nothing else was
    // touched by the odd values.
    EXPECT_EQ(MeetingSummary::fromJson(parseJson(R"({"created_at":null,"start_time":20260305})")),
              MeetingSummary{});
}

// ---- TranscriptLine ----

struct LineCase {
    const char* name;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
    // Chooses the reader: true for a live frame, false for a saved segment. The two forms use
    // different keys for the same fields.
    bool live;
    const char* json;
    TranscriptLine expected;
};

class TranscriptLineReading : public testing::TestWithParam<LineCase> {};

TEST_P(TranscriptLineReading, BuildsTheLineOfItsForm) {
    const Json object = parseJson(GetParam().json);
    // Both readers return the same type, so one table and one comparison serve both forms.
    const TranscriptLine line =
        GetParam().live ? TranscriptLine::fromLiveFrame(object) : TranscriptLine::fromSavedSegment(object);
    EXPECT_EQ(line, GetParam().expected);
}

// The start is held in 64 bits, so only a value such as 1e30 reaches this limit.
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// A live frame takes its id from segment_id and its speaker from speaker; a saved segment uses id
// and speaker_label, and ignores both speaker and interim. Without an id the live line is called
// "interim", while the saved one keeps an empty id. A start of 1234.9 is cut to 1234, and a
// negative or quoted one gives 0. Only the JSON value true marks a line as interim; "true" and 1
// do not.
INSTANTIATE_TEST_SUITE_P(
    Meetings, TranscriptLineReading,
    testing::Values(
        LineCase{"ALiveFrame", true,
                 R"({"type":"transcript","segment_id":"s7","text":"Hello","speaker":"Ana","start_ms":1234.9,)"
                 R"("end_ms":2000,"interim":true})",
                 {"s7", "Hello", "Ana", 1234, true}},
        LineCase{"AnEmptyLiveFrame", true, "{}", {"interim", "", "", 0, false}},
        LineCase{"InterimOnlyWhenExactlyTrue", true, R"({"segment_id":"s","interim":"true"})", {"s", "", "", 0, false}},
        LineCase{"InterimOneIsNotTrue", true, R"({"interim":1})", {"interim", "", "", 0, false}},
        LineCase{"ANegativeStartIsZero", true, R"({"start_ms":-5})", {"interim", "", "", 0, false}},
        LineCase{"AHugeStartIsClamped", true, R"({"start_ms":1e30})", {"interim", "", "", kInt64Max, false}},
        LineCase{"AStartInQuotesIsZero", true, R"({"start_ms":"100"})", {"interim", "", "", 0, false}},
        LineCase{"ASavedSegment", false,
                 R"({"id":"seg-1","text":"Notes","speaker_label":"Ben","speaker":"x","start_ms":62000,"interim":true})",
                 {"seg-1", "Notes", "Ben", 62000, false}},
        LineCase{"AnEmptySavedSegment", false, "[]", {"", "", "", 0, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- LiveNotes ----

struct NotesCase {
    const char* name;
    friend void PrintTo(const NotesCase& c, std::ostream* os) { *os << c.name; }
    const char* json;
    // Fields left out of a case keep the LiveNotes defaults, so the notes are provisional unless
    // the case says otherwise.
    LiveNotes expected;
};

class LiveNotesReading : public testing::TestWithParam<NotesCase> {};

TEST_P(LiveNotesReading, ReadsTheContentObject) {
    EXPECT_EQ(LiveNotes::fromJson(parseJson(GetParam().json)), GetParam().expected);
}

// When content is an object, the summary and the lists come from it, but the id stays the outer
// one: n1, not inner. Any other content is ignored and the outer object is read. Text lists turn 3
// and true into text and drop blanks, nulls, objects and lists; decisions and actions keep only
// objects. A JSON false in either place makes the notes reviewed, even against a true in the
// content, while "false" in quotes changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Meetings, LiveNotesReading,
    testing::Values(
        NotesCase{"ContentAsAnObject",
                  R"({"id":"n1","summary":"outer","provisional":true,"content":{"id":"inner","summary":"Agreed.",)"
                  R"("topics":["Budget"],"key_points":["One"],"questions":["When?"],)"
                  R"("decisions":[{"text":"Ship"},"skip",3],"actions":[{"text":"Mail","owner":"Ana"},null]}})",
                  {.id = "n1",
                   .summary = "Agreed.",
                   .topics = {"Budget"},
                   .keyPoints = {"One"},
                   .decisions = {Json{{"text", "Ship"}}},
                   .actions = {Json{{"text", "Mail"}, {"owner", "Ana"}}},
                   .questions = {"When?"},
                   .provisional = true}},
        NotesCase{"ContentThatIsNoObjectReadsTheOuterObject",
                  R"({"id":"n2","summary":"Flat","content":"text","topics":["A"]})",
                  {.id = "n2", .summary = "Flat", .topics = {"A"}}},
        NotesCase{"TextListsKeepPaddingAndDropBlanks",
                  R"({"topics":["  padded  ","","   ",3,null,{"a":1},["b"],true]})",
                  {.topics = {"  padded  ", "3", "true"}}},
        NotesCase{"AListThatIsNoListIsEmpty", R"({"topics":"A, B","decisions":{"text":"x"},"questions":7})", {}},
        NotesCase{"ReviewedInTheContent", R"({"content":{"provisional":false}})", {.provisional = false}},
        NotesCase{"ReviewedInTheOuterObject", R"({"provisional":false,"content":{"summary":"s"}})",
                  {.summary = "s", .provisional = false}},
        NotesCase{"OuterFalseWinsOverContentTrue", R"({"provisional":false,"content":{"provisional":true}})",
                  {.provisional = false}},
        NotesCase{"FalseInQuotesIsProvisional", R"({"provisional":"false"})", {}},
        NotesCase{"NotAnObjectIsTheEmptyNotes", "42", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- MeetingOutput ----

struct OutputCase {
    const char* name;
    friend void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }
    const char* json;
    // An empty {} in the table stands for the record's defaults, which is how the cases say that a
    // value was not accepted.
    MeetingOutput expected;
};

class MeetingOutputReading : public testing::TestWithParam<OutputCase> {};

TEST_P(MeetingOutputReading, ReadsTheOutputObject) {
    EXPECT_EQ(MeetingOutput::fromJson(parseJson(GetParam().json)), GetParam().expected);
}

// A version is clamped at both ends of int, so -1e20 gives the minimum; unlike a segment count, it
// may be negative. A whole real such as 2.0 is accepted as 2, but "3" in quotes leaves the
// default. As with interim, stale is set only by the JSON value true.
INSTANTIATE_TEST_SUITE_P(
    Meetings, MeetingOutputReading,
    testing::Values(
        OutputCase{"AFullObject", R"({"id":"o1","app_id":"minutes","content":"# Minutes","stale":true,"version":3})",
                   {"o1", "minutes", "# Minutes", true, 3}},
        OutputCase{"AMissingVersionIsOne", "{}", {}},
        OutputCase{"AWholeRealVersion", R"({"version":2.0})", {.version = 2}},
        OutputCase{"AVersionInQuotesIsOne", R"({"version":"3"})", {}},
        OutputCase{"AHugeVersionIsClamped", R"({"version":1e20})", {.version = std::numeric_limits<int>::max()}},
        OutputCase{"AVeryNegativeVersionIsClamped", R"({"version":-1e20})",
                   {.version = std::numeric_limits<int>::min()}},
        OutputCase{"StaleOnlyWhenExactlyTrue", R"({"stale":"true"})", {}},
        OutputCase{"StaleOneIsNotTrue", R"({"stale":1})", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- labels ----

// Runs a case in a fixed zone, five and a half hours east of UTC without summer time (a POSIX
// zone text, so no time zone database is needed), and restores the zone after.
class FixedZone : public testing::Test {
protected:
    // The old value must be read before the body overwrites it. The flag is needed as well,
    // because qgetenv returns an empty array both for an unset variable and for one set to
    // nothing.
    FixedZone() : _saved(qgetenv("TZ")), _hadZone(qEnvironmentVariableIsSet("TZ")) {
        // POSIX counts offsets west of UTC as positive, so the minus sign here means east.
        qputenv("TZ", "XST-5:30");
        // The C library may go on using the zone it read earlier until tzset reads TZ again.
        tzset();
    }
    ~FixedZone() override {
        if (_hadZone) {
            qputenv("TZ", _saved);
        } else {
            // A TZ that was not set must be removed, since an empty TZ does not mean the same as a
            // missing one.
            qunsetenv("TZ");
        }
        // Without this second reading, later tests could still run in the fixed zone and their
        // local times would name other instants.
        tzset();
    }

private:
    QByteArray _saved;
    bool _hadZone;
};

TEST_F(FixedZone, FormatMeetingWhenConvertsToLocalTime) {
    EXPECT_EQ(formatMeetingWhen(utc(2026, 3, 5, 8, 37)), QStringLiteral("05 Mar 2026, 14:07"));
    // 20:00 UTC plus 5:30 is 01:30 on the next day, so the day, month and year all have to roll
    // over. The dereference relies on the text being one the parser accepts.
    EXPECT_EQ(formatMeetingWhen(*parseMeetingTime("2026-12-31T20:00:00Z")), QStringLiteral("01 Jan 2027, 01:30"));
    // A text without a zone is already local, so the clock time comes out unchanged.
    EXPECT_EQ(formatMeetingWhen(*parseMeetingTime("2026-07-09 03:04")), QStringLiteral("09 Jul 2026, 03:04"));
    EXPECT_EQ(formatMeetingWhen(*parseMeetingTime("2026-03-05T14:07+05:30")), QStringLiteral("05 Mar 2026, 14:07"));
    // An invalid time gives an empty text, which lets callers drop the label.
    EXPECT_EQ(formatMeetingWhen(QDateTime()), QString());
}

TEST_F(FixedZone, WhenLabelPrefersTheStartThenTheScheduleThenTheCreation) {
    // The three times fall on different days at the same hour, so the day in the label shows which
    // one was chosen: the 5th, the 4th or the 3rd.
    const QDateTime start = utc(2026, 3, 5, 8, 37);
    const QDateTime scheduled = utc(2026, 3, 4, 8, 37);
    const QDateTime created = utc(2026, 3, 3, 8, 37);
    EXPECT_EQ((MeetingSummary{.createdAt = created, .scheduledFor = scheduled, .startTime = start}.whenLabel()),
              QStringLiteral("05 Mar 2026, 14:07"));
    EXPECT_EQ((MeetingSummary{.createdAt = created, .scheduledFor = scheduled}.whenLabel()),
              QStringLiteral("04 Mar 2026, 14:07"));
    EXPECT_EQ((MeetingSummary{.createdAt = created}.whenLabel()), QStringLiteral("03 Mar 2026, 14:07"));
    EXPECT_EQ(MeetingSummary{}.whenLabel(), QString());
    // The detail joins the when label, the status label and the line count with a middle dot.
    EXPECT_EQ((MeetingSummary{.status = "draft", .segmentCount = 2, .startTime = start}.savedDetail()),
              QStringLiteral("05 Mar 2026, 14:07 \u00B7 Draft \u00B7 2 lines"));
}

// The times are given as local and printed as local, so this holds in any zone and needs no
// FixedZone.
TEST(MeetingLabels, DefaultTitleUsesTheLocalTimeAsGivenWithTheYearUnpadded) {
    EXPECT_EQ(defaultMeetingTitle(local(2026, 3, 5, 14, 7)), QStringLiteral("Meeting - 05 Mar 2026, 14:07"));
    // The year 999 shows that the year is written without a leading zero, while day and hour are
    // padded to two digits.
    EXPECT_EQ(defaultMeetingTitle(QDateTime(QDate(999, 1, 2), QTime(3, 4), Qt::LocalTime)),
              QStringLiteral("Meeting - 02 Jan 999, 03:04"));
}

TEST(MeetingLabels, SavedDetailDropsTheEmptyWhenAndCountsLines) {
    // Without any time the detail starts at the status, with no stray separator. Only a count of
    // exactly 1 gives "line"; 0 and 40 give "lines".
    EXPECT_EQ((MeetingSummary{.status = "completed", .segmentCount = 1}.savedDetail()),
              QStringLiteral("Completed \u00B7 1 line"));
    EXPECT_EQ((MeetingSummary{.status = "", .segmentCount = 0}.savedDetail()), QStringLiteral("Saved \u00B7 0 lines"));
    EXPECT_EQ((MeetingSummary{.status = "archived", .segmentCount = 40}.savedDetail()),
              QStringLiteral("archived \u00B7 40 lines"));
}

TEST(MeetingLabels, EveryStatus) {
    // The match is case-sensitive: "draft" becomes "Draft", but "DRAFT" is unknown and passes
    // through as it is, like "archived". Only the empty status has a substitute, "Saved".
    const std::pair<const char*, const char*> cases[] = {
        {"completed", "Completed"}, {"recording", "Recording"},   {"paused", "Paused"}, {"processing", "Processing"},
        {"failed", "Failed"},       {"draft", "Draft"},           {"", "Saved"},        {"archived", "archived"},
        {"Completed", "Completed"}, {"DRAFT", "DRAFT"}};
    for (const auto& [status, label] : cases) {
        EXPECT_EQ(meetingStatusLabel(QString::fromUtf8(status)), QString::fromUtf8(label)) << status;
    }
}

TEST(MeetingLabels, StampWritesMinutesUncappedAndWholeSeconds) {
    // 62 * 60000 + 5900 ms is 62 minutes and 5.9 seconds; the seconds are cut, not rounded, giving
    // 62:05. In the same way 59999 stays at 00:59. Minutes do not carry into hours, so two hours
    // read 120:00, and a negative start reads 00:00.
    const std::pair<std::int64_t, const char*> cases[] = {
        {62 * 60000 + 5900, "62:05"}, {999, "00:00"}, {0, "00:00"}, {59999, "00:59"},
        {120 * 60000, "120:00"},      {-5000, "00:00"}};
    for (const auto& [startMs, stamp] : cases) {
        EXPECT_EQ(TranscriptLine{.startMs = startMs}.stamp(), QString::fromUtf8(stamp)) << startMs;
    }
}

}  // namespace
}  // namespace quillon
