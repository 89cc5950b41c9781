/*
 * Checks that the project tool catalog is seven feature tables laid end to end, and that the
 * lists, lookups, names and options drawn from it agree with it. Expected rows are built from the
 * source tables themselves and turned into lines of text, so whole lists can be compared and a
 * mismatch read directly. Ids, counts and some labels are written out by hand as fixed points, so
 * adding or removing a tool means updating them. Further tests cover unknown ids, lists changed by
 * a caller and a category value outside the enumeration.
 */
#include "app/features/research_projects/project_tool_catalog.h"

#include "app/features/comms/comms_tools.h"
#include "app/features/document_review/review_tools.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/grants/grant_tools.h"
#include "app/features/literature/literature_tools.h"
#include "app/features/research_design/design_tools.h"
#include "app/features/statistics/stats_tools.h"
#include "app/features/writing/writing_tools.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <string>
#include <vector>

namespace quillon {
namespace {

// An entry written out in full, so that a mismatch prints readably.
std::string describe(const ProjectToolEntry& entry) {
    // The category and icon go in by label and name, so an entry filed under the wrong category or
    // given the wrong icon shows up in the text comparison.
    return (entry.id + " | " + entry.label + " | " + entry.description + " | " +
            projectToolCategoryLabel(entry.category))
               .toStdString() +
           " | " + std::string(Icons::info(entry.icon).name);
}

struct Source {
    ProjectToolCategory category;
    Icon icon;
    // The source table's rows as catalog entries, taken from the table itself.
    std::vector<std::string> rows;
};

// The display name is passed as a pointer to member because the statistics rows call it name where
// the other tables call it label. A row type must also have id and description.
template <typename Row>
Source sourceOf(const std::vector<Row>& table, QString Row::*name, ProjectToolCategory category, Icon icon) {
    Source source{category, icon, {}};
    for (const Row& row : table) {
        source.rows.push_back(describe({row.id, row.*name, row.description, category, icon}));
    }
    return source;
}

// In the catalog's order.
std::vector<Source> sources() {
    // The order counts: the rows are joined in this sequence and compared with the whole catalog.
    // Swapping two lines would pass the checks per category and fail that one.
    return {
        sourceOf(writingTools(), &WritingTool::label, ProjectToolCategory::writing, Icon::editNoteOutlined),
        sourceOf(literatureTools(), &LiteratureTool::label, ProjectToolCategory::literature,
                 Icon::articleOutlined),
        sourceOf(designTools(), &DesignTool::label, ProjectToolCategory::design, Icon::architectureOutlined),
        sourceOf(reviewTools(), &ReviewTool::label, ProjectToolCategory::review, Icon::rateReviewOutlined),
        sourceOf(statsTools(), &StatsTool::name, ProjectToolCategory::statistics, Icon::queryStatsOutlined),
        sourceOf(grantTools(), &GrantTool::label, ProjectToolCategory::grants, Icon::accountBalanceOutlined),
        sourceOf(commsTools(), &CommsTool::label, ProjectToolCategory::comms, Icon::campaignOutlined),
    };
}

std::vector<std::string> describeAll(const QList<ProjectToolEntry>& entries) {
    std::vector<std::string> rows;
    for (const ProjectToolEntry& entry : entries) rows.push_back(describe(entry));
    return rows;
}

TEST(ProjectToolCatalogTest, EachCategoryIsItsSourceTableInOrder) {
    std::vector<std::string> whole;
    for (const Source& source : sources()) {
        // Adds the category to any failure in this pass, since the same comparison runs for each
        // source.
        SCOPED_TRACE(projectToolCategoryLabel(source.category).toStdString());
        EXPECT_EQ(describeAll(projectToolsFor(source.category)), source.rows);
        whole.insert(whole.end(), source.rows.begin(), source.rows.end());
    }
    // The checks per category could miss an extra entry or a wrong order between categories;
    // comparing the joined rows catches both.
    EXPECT_EQ(describeAll(projectToolCatalog()), whole);
}

TEST(ProjectToolCatalogTest, HoldsSeventyOneDistinctIdsFromProofreadToSeminar) {
    const QList<ProjectToolEntry>& catalog = projectToolCatalog();
    // An ASSERT, because front() and back() below need a list that is not empty. The number is the
    // sum of the seven tables and changes with any of them.
    ASSERT_EQ(catalog.size(), 71);
    EXPECT_EQ(catalog.front().id, "qx_scientific_proofread");
    EXPECT_EQ(catalog.back().id, "qx_seminar_assistant");
    QSet<QString> ids;
    // Iterates by reference so that the address check below compares pointers into the catalog's
    // own storage; a copied entry would never match.
    for (const ProjectToolEntry& entry : catalog) {
        // Checked before the insert, so the second entry with a repeated id is the one reported.
        EXPECT_FALSE(ids.contains(entry.id)) << entry.id.toStdString();
        ids.insert(entry.id);
        // The value "all" is a filter for asking, not a category that an entry may carry.
        EXPECT_NE(entry.category, ProjectToolCategory::all) << entry.id.toStdString();
        // The index and the list must agree on which entry an id names.
        EXPECT_EQ(projectToolById(entry.id), &entry) << entry.id.toStdString();
    }
}

TEST(ProjectToolCatalogTest, LookUps) {
    const auto byIdLabel = [](QStringView id) {
        const ProjectToolEntry* entry = projectToolById(id);
        // An unknown id gives a null pointer. The marker text keeps that apart from an entry whose
        // label is empty.
        return entry != nullptr ? entry->label : QStringLiteral("(none)");
    };
    // Searches only the options offered for the given category, so a tool that exists elsewhere in
    // the catalog still gives "(no option)".
    const auto optionDescription = [](ProjectToolCategory category, QStringView id) {
        for (const MiniAppOption& option : projectToolOptions(category)) {
            if (option.id == id) return option.description;
        }
        return QStringLiteral("(no option)");
    };
    struct Case {
        const char* what;
        // Stored as a callable so that each lookup runs in the loop below, next to the text that
        // names it on failure.
        std::function<QString()> actual;
        QString expected;
    };
    // The two lookups treat an unknown id differently: projectToolById() finds nothing, while
    // projectToolDisplayName() hands the id back unchanged, so "qx_not_a_tool" is its own name.
    // Matching is case-sensitive in both, and an empty id gives an empty name.
    const std::vector<Case> cases = {
        {"by id, a review tool", [&] { return byIdLabel(u"qx_figure_table_reviewer"); },
         "Figure & Table Reviewer"},
        {"by id, a statistics name", [&] { return byIdLabel(u"qx_anova_assistant"); }, "ANOVA Assistant"},
        {"by id, empty", [&] { return byIdLabel(u""); }, "(none)"},
        {"by id, summarize", [&] { return byIdLabel(u"summarize"); }, "(none)"},
        {"by id, case variant", [&] { return byIdLabel(u"QX_PAPER_SUMMARISER"); }, "(none)"},
        {"display name, known", [] { return projectToolDisplayName(u"qx_research_question_builder"); },
         "Research Question Builder"},
        {"display name, unknown", [] { return projectToolDisplayName(u"qx_not_a_tool"); }, "qx_not_a_tool"},
        {"display name, empty", [] { return projectToolDisplayName(u""); }, ""},
        {"display name, summarize", [] { return projectToolDisplayName(u"summarize"); }, "summarize"},
        {"display name, case variant", [] { return projectToolDisplayName(u"Qx_Seminar_Assistant"); },
         "Qx_Seminar_Assistant"},
        {"option under writing",
         [&] { return optionDescription(ProjectToolCategory::writing, u"qx_scientific_proofread"); },
         QStringLiteral("Writing \u00B7 Correct language without altering results or scientific claims.")},
        {"option under all names the tool's own category",
         [&] { return optionDescription(ProjectToolCategory::all, u"qx_descriptive_statistics"); },
         QStringLiteral("Statistics \u00B7 Means, SD, quantiles \u2014 library-computed only.")},
        {"option under all, last entry",
         [&] { return optionDescription(ProjectToolCategory::all, u"qx_seminar_assistant"); },
         QStringLiteral("Comms \u00B7 Agenda and talking points.")},
        {"option of another category",
         [&] { return optionDescription(ProjectToolCategory::writing, u"qx_seminar_assistant"); },
         "(no option)"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual(), c.expected) << c.what;
}

TEST(ProjectToolCatalogTest, EachTableFallsBackToItsFirstRowAndKnowsItsMembers) {
    struct Table {
        const char* name;
        std::function<QString(QStringView)> byId;
        std::function<bool(QStringView)> isMember;
        QString first;
        // Deliberately not the first row: if it were, a lookup that always fell back would pass as
        // a real match.
        QString member;
    };
    const std::vector<Table> tables = {
        {"design", [](QStringView id) { return designToolById(id).id; }, isDesignToolId,
         "qx_research_question_builder", "qx_sample_size_planner"},
        {"literature", [](QStringView id) { return literatureToolById(id).id; }, isLiteratureToolId,
         "qx_paper_summariser", "qx_evidence_table_builder"},
        {"grants", [](QStringView id) { return grantToolById(id).id; }, isGrantToolId,
         "qx_funding_call_analyser", "qx_milestone_planner"},
        {"review", [](QStringView id) { return reviewToolById(id).id; }, isReviewToolId,
         "qx_manuscript_reviewer", "qx_corrections_manager"},
        {"comms", [](QStringView id) { return commsToolById(id).id; }, isCommsToolId,
         "qx_conference_abstract_writer", "qx_research_presentation"},
        {"statistics", [](QStringView id) { return statsToolById(id).id; }, isStatsToolId,
         "qx_dataset_inspector", "qx_results_interpreter"},
    };
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const Table& table = tables[i];
        SCOPED_TRACE(table.name);
        EXPECT_EQ(table.byId(table.member), table.member);
        EXPECT_TRUE(table.isMember(table.member));
        // Takes a valid id from the next table, wrapping at the end: design is probed with the
        // literature id qx_evidence_table_builder, and statistics with the design id
        // qx_sample_size_planner.
        const QString foreign = tables[(i + 1) % tables.size()].member;
        for (const QString& probe : {QString(), table.member.toUpper(), foreign, QStringLiteral("summarize")}) {
            EXPECT_EQ(table.byId(probe), table.first) << probe.toStdString();
            // The lookup returns a usable row even for a foreign id, so the membership test is the
            // way to tell a real match from the fallback.
            EXPECT_FALSE(table.isMember(probe)) << probe.toStdString();
        }
    }
}

TEST(ProjectToolCatalogTest, OptionsUnderAllFollowTheCatalogAndNeverBeginWithAll) {
    const std::vector<MiniAppOption> options = projectToolOptions(ProjectToolCategory::all);
    // Must hold before the loop, which uses the same index in the catalog and in the options.
    ASSERT_EQ(options.size(), 71u);
    for (std::size_t i = 0; i < options.size(); ++i) {
        const ProjectToolEntry& entry = projectToolCatalog().at(static_cast<qsizetype>(i));
        const QString description =
            projectToolCategoryLabel(entry.category) + QStringLiteral(" \u00B7 ") + entry.description;
        EXPECT_EQ(options[i], (MiniAppOption{entry.id, entry.label, description, entry.icon}));
        EXPECT_FALSE(options[i].description.startsWith(u"All")) << entry.id.toStdString();
    }
}

TEST(ProjectToolCatalogTest, CategoriesAreLabelledAsOnScreen) {
    QStringList labels;
    for (ProjectToolCategory category : kProjectToolCategories) labels << projectToolCategoryLabel(category);
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(labels, (QStringList{"All", "Writing", "Literature", "Design", "Review", "Statistics", "Grants",
                                   "Comms"}));
}

TEST(ProjectToolCatalogTest, AllSharesTheCatalogWhileOtherListsBelongToTheCaller) {
    // Equal data pointers show that the list is shared, not copied. constData() is needed because
    // data() on a non-const list could detach it and change the address.
    EXPECT_EQ(projectToolsFor(ProjectToolCategory::all).constData(), projectToolCatalog().constData());
    EXPECT_EQ(projectToolsFor(ProjectToolCategory::all).constData(),
              projectToolsFor(ProjectToolCategory::all).constData());

    // Changing an entry and then emptying the list must not affect what the next call returns,
    // which is checked by both size and label.
    QList<ProjectToolEntry> design = projectToolsFor(ProjectToolCategory::design);
    design.front().label = QStringLiteral("Changed");
    design.clear();
    EXPECT_EQ(projectToolsFor(ProjectToolCategory::design).size(), 10);
    EXPECT_EQ(projectToolsFor(ProjectToolCategory::design).front().label, "Research Question Builder");

    // A changed copy of the shared list detaches; the catalog stays as it was built.
    QList<ProjectToolEntry> all = projectToolsFor(ProjectToolCategory::all);
    all.front().label = QStringLiteral("Changed");
    EXPECT_EQ(projectToolCatalog().front().label, "Scientific Proofread");
    // The lookup by id is checked as well as the list, so that neither shows the caller's changed
    // label.
    EXPECT_EQ(projectToolDisplayName(u"qx_scientific_proofread"), "Scientific Proofread");
}

// Functions that take a category must return something empty for a value they do not know, not
// stop or fall into another category's tools.
TEST(ProjectToolCatalogTest, AValueOutsideTheEnumerationGivesNothing) {
    const auto stray = static_cast<ProjectToolCategory>(42);
    EXPECT_TRUE(projectToolsFor(stray).isEmpty());
    EXPECT_TRUE(projectToolOptions(stray).empty());
    EXPECT_TRUE(projectToolCategoryLabel(stray).isEmpty());
}

}  // namespace
}  // namespace quillon
