/*
 * Holds the rows of commsTools() to a written-out list and looks single rows up by id. Each tool
 * is flattened to one string, so one vector comparison covers the ids, planner flags, export
 * formats, row order and row count. The default id is checked against the front row, so moving
 * another row to the front fails that test.
 */
#include "app/features/comms/comms_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

std::string describe(const CommsTool& tool) {
    std::string row = tool.id.toStdString();
    if (tool.planner) row += " planner";
    if (!tool.exportFormat.isEmpty()) row += " export=" + tool.exportFormat.toStdString();
    return row;
}

TEST(CommsToolsTest, PlannersAndExportFormatsFollowTheRows) {
    // Each row: the id, "planner" when set, and the export format when there is one.
    const std::vector<std::string> expected = {
        "qx_conference_abstract_writer export=docx",
        "qx_poster_assistant planner export=docx",
        "qx_research_presentation export=pptx",
        "qx_graphical_abstract_planner planner",
        "qx_impact_summariser export=docx",
        "qx_public_engagement_writer export=docx",
        "qx_seminar_assistant export=docx",
    };
    std::vector<std::string> rows;
    for (const CommsTool& tool : commsTools()) rows.push_back(describe(tool));
    EXPECT_EQ(rows, expected);
}

TEST(CommsToolsTest, DescriptionKeepsItsEmDash) {
    // The dash is written as its UTF-8 bytes E2 80 94 because toStdString() yields UTF-8.
    EXPECT_EQ(commsToolById(u"qx_graphical_abstract_planner").description.toStdString(),
              "Layout plan only \xE2\x80\x94 no fake images.");
}

TEST(CommsToolsTest, DefaultIsTheConferenceAbstractWriter) {
    EXPECT_EQ(kDefaultCommsToolId, commsTools().front().id);
    EXPECT_EQ(commsToolById(kDefaultCommsToolId).label, "Conference Abstract Writer");
}

}  // namespace
}  // namespace quillon
