// The tool definition the wizard sends: the exact encoded text for each kind of field value, and
// what an edit reads back from a stored tool (values outside the wizard's choices and the stored
// temperature included, so an edit changes only what the user changed).
#include "app/core/api/records/personal_app_definition.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quillon::test {
namespace {

// fill changes a freshly made definition, or replaces it whole as the stored-tool rows do. encoded
// is the complete text expected afterwards, compared character by character.
struct EncodeCase {
    const char* name;
    std::function<void(PersonalAppDefinition&)> fill;
    const char* encoded;
};

class DefinitionEncoding : public ::testing::TestWithParam<EncodeCase> {};

// Comparing text instead of parsed JSON makes the member order and the form of each number part of
// the check: 1 and 1.0 would be equal as values but differ here.
TEST_P(DefinitionEncoding, GivesTheFifteenMembersInOrder) {
    PersonalAppDefinition definition;
    GetParam().fill(definition);
    EXPECT_EQ(toJsonText(definition.toJson()), GetParam().encoded);
}

// Every row spells out all fifteen members, so a setting that leaked into another member would
// show up as well. The first row fixes the defaults that the others build on, such as category
// personal, temperature 0.2 and max_tokens 800.
INSTANTIATE_TEST_SUITE_P(
    Fields, DefinitionEncoding,
    ::testing::Values(
        EncodeCase{"NewToolLeftEmpty", [](PersonalAppDefinition&) {},
                   R"({"name":"","description":"","category":"personal","icon":"star","system_instruction":"",)"
                   R"("input_type":"selection","output_type":"markdown","tone":"","length":"","model":"",)"
                   R"("temperature":0.2,"max_tokens":800,"allow_copy":true,"allow_insert":false,"allow_export":false})"},
        EncodeCase{"TextFieldsTrimmed",
                   [](PersonalAppDefinition& d) {
                       // Trimming touches only the two ends of a text. The instruction loses its
                       // leading newline and space and its trailing space and newline, but keeps
                       // the blank line in the middle and the space before "Be kind.", because
                       // those belong to what the user wrote.
                       d.name = QStringLiteral("  Shorten \n");
                       d.description = QStringLiteral("\tTwo lines ");
                       d.systemInstruction = QStringLiteral("\n Keep it short.\n\n Be kind. \n");
                       d.tone = QStringLiteral(" warm ");
                       d.model = QStringLiteral(" small ");
                   },
                   R"({"name":"Shorten","description":"Two lines","category":"personal","icon":"star",)"
                   R"("system_instruction":"Keep it short.\n\n Be kind.","input_type":"selection",)"
                   R"("output_type":"markdown","tone":"warm","length":"","model":"small","temperature":0.2,)"
                   R"("max_tokens":800,"allow_copy":true,"allow_insert":false,"allow_export":false})"},
        EncodeCase{"EachChoiceAsItStands",
                   [](PersonalAppDefinition& d) {
                       // These members are written exactly as set. The empty length is written as
                       // "" in the other rows, so no member is dropped for being empty.
                       d.category = QStringLiteral("email");
                       d.icon = QStringLiteral("groups");
                       d.inputType = QStringLiteral("notes");
                       d.outputType = QStringLiteral("text");
                       d.length = QStringLiteral("long");
                       // The token limit is a field of its own and is not worked out from length
                       // when encoding: here it is set next to a length of "long", while a stored
                       // tool below keeps 4000 with an empty length.
                       d.maxTokens = 1600;
                   },
                   R"({"name":"","description":"","category":"email","icon":"groups","system_instruction":"",)"
                   R"("input_type":"notes","output_type":"text","tone":"","length":"long","model":"",)"
                   R"("temperature":0.2,"max_tokens":1600,"allow_copy":true,"allow_insert":false,"allow_export":false})"},
        EncodeCase{"SwitchesTurned",
                   [](PersonalAppDefinition& d) {
                       // Each switch is set to the opposite of its default (true, false, false),
                       // so one that was ignored while encoding would change the expected text.
                       d.allowCopy = false;
                       d.allowInsert = true;
                       d.allowExport = true;
                   },
                   R"({"name":"","description":"","category":"personal","icon":"star","system_instruction":"",)"
                   R"("input_type":"selection","output_type":"markdown","tone":"","length":"","model":"",)"
                   R"("temperature":0.2,"max_tokens":800,"allow_copy":false,"allow_insert":true,"allow_export":true})"},
        EncodeCase{"EditedToolKeepsItsStoredNumbers",
                   [](PersonalAppDefinition& d) {
                       // This follows the path of an edit: read the stored tool, change one field,
                       // encode again. The stored 0.7 and 4000 must come out in place of the
                       // defaults 0.2 and 800, and members missing from the stored text take the
                       // defaults.
                       d = PersonalAppDefinition::fromStored(
                           parseJson(R"({"name":"Imported","temperature":0.7,"max_tokens":4000})"));
                       d.name = QStringLiteral("Imported, renamed");
                   },
                   R"({"name":"Imported, renamed","description":"","category":"personal","icon":"star",)"
                   R"("system_instruction":"","input_type":"selection","output_type":"markdown","tone":"",)"
                   R"("length":"","model":"","temperature":0.7,"max_tokens":4000,"allow_copy":true,)"
                   R"("allow_insert":false,"allow_export":false})"},
        EncodeCase{"AWholeTemperatureStaysWhole",
                   [](PersonalAppDefinition& d) { d = PersonalAppDefinition::fromStored(parseJson(R"({"temperature":1})")); },
                   R"({"name":"","description":"","category":"personal","icon":"star","system_instruction":"",)"
                   R"("input_type":"selection","output_type":"markdown","tone":"","length":"","model":"",)"
                   R"("temperature":1,"max_tokens":800,"allow_copy":true,"allow_insert":false,"allow_export":false})"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading does not check values against the choice tables. If an unknown category such as finance
// were replaced by a default, saving an edit of another field would silently change it. The stored
// text also holds id and enabled, which reading tolerates.
TEST(PersonalAppDefinitionFromStored, KeepsEveryStoredValueInsideTheChoicesOrNot) {
    const PersonalAppDefinition d = PersonalAppDefinition::fromStored(parseJson(R"({
        "id":"papp-1","name":"Mine","description":"d","category":"finance","icon":"rocket",
        "system_instruction":"Do it.","input_type":"clipboard","output_type":"html","tone":"dry",
        "length":"tiny","model":"m","temperature":1.5,"max_tokens":12,
        "allow_copy":false,"allow_insert":true,"allow_export":true,"enabled":false})"));
    EXPECT_EQ(d.name, QStringLiteral("Mine"));
    EXPECT_EQ(d.category, QStringLiteral("finance"));
    EXPECT_EQ(d.icon, QStringLiteral("rocket"));
    EXPECT_EQ(d.inputType, QStringLiteral("clipboard"));
    EXPECT_EQ(d.outputType, QStringLiteral("html"));
    EXPECT_EQ(d.length, QStringLiteral("tiny"));
    // The temperature is compared as a Json value because the field keeps the stored number as
    // JSON. That is what lets a stored 1 be written back as 1 in the encoding table; a plain
    // double would come out as 1.0.
    EXPECT_EQ(d.temperature, Json(1.5));
    // 12 is far below the default of 800 and is kept, so no lower bound is applied while reading.
    EXPECT_EQ(d.maxTokens, 12);
    // All three switches are stored as the opposite of their defaults, so falling back to a
    // default could not pass unnoticed.
    EXPECT_FALSE(d.allowCopy);
    EXPECT_TRUE(d.allowInsert);
    EXPECT_TRUE(d.allowExport);
}

// A default-made definition is the yardstick: whatever cannot be used must leave its field as in a
// new tool. Reading here is lenient, unlike PersonalAppSummary::fromJson, which throws on a wrong
// type.
TEST(PersonalAppDefinitionFromStored, MissingEmptyOrWronglyTypedMembersReadAsANewTool) {
    const PersonalAppDefinition fresh;
    EXPECT_EQ(PersonalAppDefinition::fromStored(parseJson("{}")), fresh);
    // Even a top level that is not an object gives the defaults instead of an error.
    EXPECT_EQ(PersonalAppDefinition::fromStored(parseJson("[]")), fresh);
    // No value is converted to fit. 400.5 is not cut down to 400 but gives 800, the number 1 does
    // not count as true for allow_insert, and the text "no" leaves allow_copy at true. An empty
    // category counts as missing and becomes personal.
    const PersonalAppDefinition odd = PersonalAppDefinition::fromStored(parseJson(R"({
        "name":5,"category":"","icon":null,"input_type":7,"length":false,"temperature":"hot",
        "max_tokens":400.5,"allow_copy":"no","allow_insert":1})"));
    EXPECT_EQ(odd, fresh) << toJsonText(odd.toJson());
}

// choicesWith() builds the list for a field that may hold a stored value the table lacks, so that
// the value can still be shown as selected.
TEST(PersonalAppChoices, AStoredValueOutsideTheTableIsOneMoreEntry) {
    const QStringList table = PersonalAppDefinition::categories();
    // writing is already in the table, so the list comes back unchanged and without a duplicate.
    EXPECT_EQ(choicesWith(table, QStringLiteral("writing")), table);
    // The expected list is the table with the extra value at its end, which also checks that the
    // known choices keep their order.
    QStringList withExtra = table;
    withExtra.push_back(QStringLiteral("finance"));
    EXPECT_EQ(choicesWith(table, QStringLiteral("finance")), withExtra);
    // The empty text is already a member of lengths(), so it adds no second blank entry.
    EXPECT_EQ(choicesWith(PersonalAppDefinition::lengths(), QString()), PersonalAppDefinition::lengths())
        << "the empty length is a choice of its own";
}

}  // namespace
}  // namespace quillon::test
