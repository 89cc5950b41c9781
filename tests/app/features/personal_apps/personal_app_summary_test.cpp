// Reading one personal app of the backend's list: defaults for missing members, and a type
// error for any member of the wrong type, kept or not.
#include "app/core/api/records/personal_app_summary.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// A row with an expected value must read as exactly that; a row with std::nullopt must be refused.
struct ReadCase {
    const char* name;
    const char* json;
    std::optional<PersonalAppSummary> expected;  // absent: a type error
};

class PersonalAppSummaryRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PersonalAppSummaryRead, ReadsOrRefuses) {
    const ReadCase& c = GetParam();
    // Parsing happens outside EXPECT_THROW, so a row whose text is not valid JSON cannot pass as a
    // type error.
    const Json object = parseJson(c.json);
    if (!c.expected) {
        EXPECT_THROW(PersonalAppSummary::fromJson(object), JsonTypeError);
        // Leaves before the comparison below, which dereferences expected and would be undefined
        // for an empty one.
        return;
    }
    EXPECT_EQ(PersonalAppSummary::fromJson(object), *c.expected);
}

// Fills the summary in member order: id, name, enabled. The other members of the JSON are checked
// for their type but do not appear in the result.
PersonalAppSummary app(const char* id, const char* name, bool enabled) {
    return {QString::fromUtf8(id), QString::fromUtf8(name), enabled};
}

// Missing and null behave alike: the name becomes Tool and enabled becomes true. An empty name is
// a real value and stays empty. A wrong type is refused even in members that are then dropped,
// such as a description of 1, while an unknown member like runs is ignored.
INSTANTIATE_TEST_SUITE_P(
    PersonalApps, PersonalAppSummaryRead,
    ::testing::Values(
        ReadCase{"AllMembers",
                 R"({"id":"p1","name":"Cite check","enabled":false,"description":"d","category":"c","icon":"i",)"
                 R"("allow_copy":true,"allow_insert":false,"allow_export":true})",
                 app("p1", "Cite check", false)},
        ReadCase{"MissingMembersTakeTheirDefaults", "{}", app("", "Tool", true)},
        ReadCase{"NullReadsAsMissing", R"({"id":null,"name":null,"enabled":null,"icon":null})", app("", "Tool", true)},
        ReadCase{"AnEmptyNameStaysEmpty", R"({"id":"p","name":""})", app("p", "", true)},
        ReadCase{"UnknownMembersAreIgnored", R"({"id":"p","runs":3})", app("p", "Tool", true)},
        ReadCase{"ANumberForTheId", R"({"id":7})", std::nullopt},
        ReadCase{"ATextForEnabled", R"({"enabled":"yes"})", std::nullopt},
        ReadCase{"AListForTheName", R"({"name":["a"]})", std::nullopt},
        ReadCase{"ANumberForTheDescription", R"({"description":1})", std::nullopt},
        ReadCase{"AnObjectForTheCategory", R"({"category":{}})", std::nullopt},
        ReadCase{"ABooleanForTheIcon", R"({"icon":true})", std::nullopt},
        ReadCase{"ATextForAllowCopy", R"({"allow_copy":"true"})", std::nullopt},
        ReadCase{"ANumberForAllowInsert", R"({"allow_insert":1})", std::nullopt},
        ReadCase{"ATextForAllowExport", R"({"allow_export":"no"})", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillon
