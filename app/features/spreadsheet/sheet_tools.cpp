/*
 * Holds constant tables of tools, hints and icon names, and looks ids and names up in them by
 * linear search with exact comparison. The tool id ties the first two together: spreadsheetToolFor
 * checks it against the built-in rows and spreadsheetExample searches the hints by it, but nothing
 * at compile time keeps the two in step. Each lookup ends in a fallback, so an unknown id or name
 * gives a usable value and not an error. The icon names serve catalogue entries; the built-in rows
 * give their icon directly.
 */
#include "app/features/spreadsheet/sheet_tools.h"

#include <algorithm>
#include <utility>

namespace quillon {

namespace {

// The designated initialisers must follow the order in which SheetTool declares its members, so a
// reordering there has to be repeated here. Leaving out the last argument means the tool works on
// one workbook.
SheetTool row(const char* id, const char* name, const char* description, Icon icon, bool needsSecondFile = false) {
    return {.id = QString::fromUtf8(id),
            .name = QString::fromUtf8(name),
            .description = QString::fromUtf8(description),
            .icon = icon,
            .options = {},
            .needsSecondFile = needsSecondFile,
            .implemented = false};
}

// Pairs a tool id with its hint. Both point at string literals, which live as long as the program,
// so the table can be constexpr.
struct Example {
    const char* toolId;
    const char* hint;
};

// Each built-in tool has a row here; one added to builtInSheetTools without a row would get the
// general hint of spreadsheetExample. The ids are plain ASCII, which the Latin-1 comparison there
// relies on.
constexpr Example kExamples[] = {
    {"data_cleaner", "Example: Standardise names and telephone numbers"},
    {"duplicate_finder", "Example: Find duplicates on Staff ID"},
    {"missing_data_checker", "Example: Check Name and Amount"},
    {"data_extractor", "Example: Amount > 100"},
    {"data_classifier", "Example: When Department is Finance then Budget"},
    {"spreadsheet_merger", "Example: Append the two registers on Staff ID"},
    {"version_comparator", "Example: Compare Staff ID"},
    {"template_populator", "Example: Map Staff ID to Employee Number"},
    {"record_matcher", "Example: Match Staff ID"},
    {"summary_calculator", "Example: Sum of Amount by Department"},
    {"formula_assistant", "Example: Sum of Amount"},
    {"data_quality_auditor", "Example: Flag negative amounts"},
    {"deadline_status_tracker", "Example: Review Due dates"},
    {"trend_analyser", "Example: Trend of Amount"},
    {"chart_dashboard_builder", "Example: Chart Amount by Department"},
    {"survey_response_analyser", "Example: Analyse the Comment column"},
    {"management_report_generator", "Example: Summarise the register"},
    {"personalised_draft_generator", "Example: Draft a note using Name and Department"},
    {"criteria_eligibility_checker", "Example: Amount >= 10 and Department is Finance"},
    {"system_data_exporter", "Example: Columns: Staff ID, Name"},
};

// Ties a catalogue's icon name to an enum value. If a name stood in the table twice, the first row
// would win, since sheetToolIcon returns at the first match.
struct IconName {
    const char* name;
    Icon icon;
};

// Three names differ from their glyph: the catalogue says "content_copy", "merge" and "mail".
constexpr IconName kIconNames[] = {
    {"cleaning_services", Icon::cleaningServicesOutlined},
    {"content_copy", Icon::copyAllOutlined},
    {"playlist_add_check", Icon::playlistAddCheckOutlined},
    {"filter_alt", Icon::filterAltOutlined},
    {"category", Icon::categoryOutlined},
    {"merge", Icon::mergeTypeOutlined},
    {"difference", Icon::differenceOutlined},
    {"dashboard_customize", Icon::dashboardCustomizeOutlined},
    {"join_inner", Icon::joinInnerOutlined},
    {"functions", Icon::functionsOutlined},
    {"calculate", Icon::calculateOutlined},
    {"fact_check", Icon::factCheckOutlined},
    {"event", Icon::eventOutlined},
    {"trending_up", Icon::trendingUpOutlined},
    {"bar_chart", Icon::barChartOutlined},
    {"poll", Icon::pollOutlined},
    {"article", Icon::articleOutlined},
    {"mail", Icon::mailOutline},
    {"rule", Icon::ruleOutlined},
    {"upload_file", Icon::uploadFileOutlined},
};

}  // namespace

const std::vector<SheetTool>& builtInSheetTools() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; a caller that needs a list it can change copies it, as initialState does. The order
    // of the rows is the order of the list, and the four rows ending in true need a second
    // workbook.
    static const std::vector<SheetTool> tools = {
        row("data_cleaner", "Data Cleaner", "Trim and standardise values. Ambiguous cells stay put.",
            Icon::cleaningServicesOutlined),
        row("duplicate_finder", "Duplicate Finder", "Flag exact and possible duplicates. Nothing is deleted.",
            Icon::copyAllOutlined),
        row("missing_data_checker", "Missing Data Checker", "Find blank or incomplete fields.",
            Icon::playlistAddCheckOutlined),
        row("data_extractor", "Data Extractor", "Filter records into a new sheet or workbook.", Icon::filterAltOutlined),
        row("data_classifier", "Data Classifier", "Group records and flag low-confidence labels.", Icon::categoryOutlined),
        row("spreadsheet_merger", "Spreadsheet Merger", "Append, join, or consolidate workbooks.",
            Icon::mergeTypeOutlined, true),
        row("version_comparator", "Version Comparator", "Report added, removed, and changed records.",
            Icon::differenceOutlined, true),
        row("template_populator", "Template Populator", "Map source columns into a template. Unknown fields stay blank.",
            Icon::dashboardCustomizeOutlined, true),
        row("record_matcher", "Record Matcher", "Match records across sheets without merging ambiguous ones.",
            Icon::joinInnerOutlined, true),
        row("summary_calculator", "Summary Calculator", "Totals, counts, and averages from the sheet.",
            Icon::functionsOutlined),
        row("formula_assistant", "Formula Assistant",
            "Explain or propose a formula. Existing formulas stay until you approve.", Icon::calculateOutlined),
        row("data_quality_auditor", "Data Quality Auditor", "Flag invalid dates, types, and broken totals.",
            Icon::factCheckOutlined),
        row("deadline_status_tracker", "Deadline & Status Tracker", "Mark overdue, upcoming, and completed rows.",
            Icon::eventOutlined),
        row("trend_analyser", "Trend Analyser", "Summarise increases, decreases, and unusual points.",
            Icon::trendingUpOutlined),
        row("chart_dashboard_builder", "Chart & Dashboard Builder", "Build charts from calculated figures.",
            Icon::barChartOutlined),
        row("survey_response_analyser", "Survey Response Analyser", "Count answers and group comments into themes.",
            Icon::pollOutlined),
        row("management_report_generator", "Management Report Generator", "Write a report from calculated findings.",
            Icon::articleOutlined),
        row("personalised_draft_generator", "Personalised Draft Generator",
            "Draft one message per row. Nothing is sent.", Icon::mailOutline),
        row("criteria_eligibility_checker", "Criteria & Eligibility Checker",
            "Mark meets, does not meet, or needs review.", Icon::ruleOutlined),
        row("system_data_exporter", "System Data Exporter", "Map columns into an import file.",
            Icon::uploadFileOutlined),
    };
    return tools;
}

QString spreadsheetToolFor(QStringView requested) {
    const auto& tools = builtInSheetTools();
    // An exact id is tried before the aliases below, so a built-in row named like an alias would
    // take precedence over it.
    if (std::ranges::any_of(tools, [&](const SheetTool& tool) { return tool.id == requested; })) {
        return requested.toString();
    }
    // These short names are not ids of built-in rows. "explain" opens formula_assistant, while
    // "Explain" matches nothing and falls through to the default tool.
    if (requested == u"analyse") return QStringLiteral("summary_calculator");
    if (requested == u"explain" || requested == u"formula") return QStringLiteral("formula_assistant");
    if (requested == u"narrative") return QStringLiteral("management_report_generator");
    return kDefaultSheetToolId;
}

QString spreadsheetExample(QStringView toolId) {
    for (const Example& example : kExamples) {
        if (toolId == QLatin1String(example.toolId)) return QString::fromUtf8(example.hint);
    }
    // Also reached by catalogue tools whose id is not among the built-in ones.
    return QStringLiteral("Describe the result you want from this sheet");
}

Icon sheetToolIcon(QStringView name) {
    for (const IconName& entry : kIconNames) {
        if (name == QLatin1String(entry.name)) return entry.icon;
    }
    // SheetTool::fromJson passes an empty name for an entry without an icon; no row has one, so
    // such a tool ends here like one with an unknown name.
    return Icon::tableChartOutlined;
}

}  // namespace quillon
