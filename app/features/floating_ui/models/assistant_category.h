// AssistantCategory: the twelve task categories of the category menu, with the texts and the
// icon every view shows for each (menu tiles, help, the selection workbench, the office
// assistant, panel titles) and the backend tool a run in that category uses by default.
//
// The declaration order is the menu's order and is part of the behaviour. Constant data; any
// thread.
#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace quillon {

enum class AssistantCategory {
    writing,
    documents,
    researchDesign,
    documentReview,
    grants,
    researchComms,
    email,
    meetings,
    data,
    tasks,
    presentations,
    askAi,
};

struct AssistantCategoryInfo {
    AssistantCategory category = AssistantCategory::writing;
    // The value's name as written in code ("researchDesign").
    std::string_view name;
    QString label;
    QString subtitle;
    QString hint;
    // The glyph name in the toolkit's standard icon set ("edit_note_outlined"); the views turn it
    // into an Icon with Icons::fromName.
    std::string_view icon;
    // The tool a run in this category uses. Empty for writing, whose tool is the shell state's
    // chosen writing tool.
    QString defaultToolId;
};

// Every category, in declaration order.
const std::array<AssistantCategoryInfo, 12>& assistantCategories();
const AssistantCategoryInfo& assistantCategoryInfo(AssistantCategory category);

inline const QString& categoryLabel(AssistantCategory category) { return assistantCategoryInfo(category).label; }
inline std::string_view categoryName(AssistantCategory category) { return assistantCategoryInfo(category).name; }
// "AssistantCategory." followed by the value's name: the identity of a panel built per category.
QString qualifiedCategoryName(AssistantCategory category);
// The category whose name is exactly `name`.
std::optional<AssistantCategory> categoryFromName(std::string_view name);

}  // namespace quillon
