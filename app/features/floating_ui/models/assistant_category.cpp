/*
 * Keeps the categories' fixed texts, icon names and default tools in one table, which the other
 * functions here read. Lookup by enum value indexes straight into it, while lookup by name scans
 * the rows from the top. The qualified name is built from the row's name, so a renamed row changes
 * both that string and what the name lookup accepts.
 */
#include "app/features/floating_ui/models/assistant_category.h"

namespace quillon {

// The table is built on the first call and lives until the program ends, so references to it or
// its rows stay valid for callers that keep them.
const std::array<AssistantCategoryInfo, 12>& assistantCategories() {
    using C = AssistantCategory;
    // Row order must follow the enum: swapping two rows would still compile, but each of the two
    // categories would then show the other's texts and tool. The size is fixed at 12, so a new
    // category needs its enum value, its row and a larger count here and in the header. With a row
    // too few, the last entry would be default-made: category `writing` with an empty name.
    static const std::array<AssistantCategoryInfo, 12> kCategories = {{
        {C::writing, "writing", QStringLiteral("Scientific Writing"),
         QStringLiteral("Proofread and polish academic text"), QStringLiteral("Clarity, structure, and academic tone"),
         "edit_note_outlined", QString()},
        {C::documents, "documents", QStringLiteral("Literature & Papers"),
         QStringLiteral("Multi-paper literature analysis and documents"),
         QStringLiteral("Work with DOCX/PDF text you provide"), "menu_book_outlined",
         QStringLiteral("document_generate")},
        {C::researchDesign, "researchDesign", QStringLiteral("Research Design"),
         QStringLiteral("Questions, methods, sample size, and feasibility"),
         QStringLiteral("Advisory methodology review from your proposal text"), "architecture_outlined",
         QStringLiteral("qx_bias_validity_checker")},
        {C::documentReview, "documentReview", QStringLiteral("Document Review"),
         QStringLiteral("Manuscript, peer review, thesis, and corrections"),
         QStringLiteral("Advisory critique with source-linked issues and revision boards"), "rate_review_outlined",
         QStringLiteral("qx_manuscript_reviewer")},
        {C::grants, "grants", QStringLiteral("Grants & Funding"),
         QStringLiteral("Funding calls, proposals, budgets, and review"),
         QStringLiteral("Call-bound requirements; user budget numbers only"), "account_balance_outlined",
         QStringLiteral("qx_funding_call_analyser")},
        {C::researchComms, "researchComms", QStringLiteral("Research Communication"),
         QStringLiteral("Abstracts, posters, talks, and public engagement"),
         QStringLiteral("Grounded drafts and content planners; tested file exports"), "campaign_outlined",
         QStringLiteral("qx_conference_abstract_writer")},
        {C::email, "email", QStringLiteral("Correspondence"), QStringLiteral("Draft scholarly correspondence"),
         QStringLiteral("Draft replies; you send them yourself"), "mail_outline", QStringLiteral("email_draft")},
        {C::meetings, "meetings", QStringLiteral("Research Meetings"),
         QStringLiteral("Notes and research discussions"), QStringLiteral("Capture notes or record with consent"),
         "groups_outlined", QStringLiteral("meeting_notes")},
        {C::data, "data", QStringLiteral("Data & Statistics"),
         QStringLiteral("Statistics workspace and spreadsheet tools"),
         QStringLiteral("Library-computed stats; spreadsheets unchanged"), "analytics_outlined",
         QStringLiteral("excel_formula")},
        {C::tasks, "tasks", QStringLiteral("Research Tasks"), QStringLiteral("Extract actions from notes"),
         QStringLiteral("Owners and deadlines only when the text says so"), "task_alt_outlined",
         QStringLiteral("task_list")},
        {C::presentations, "presentations", QStringLiteral("Research Talks"),
         QStringLiteral("Seminar and conference outlines"), QStringLiteral("Outline talks, then export slides"),
         "slideshow_outlined", QStringLiteral("slide_outline")},
        {C::askAi, "askAi", QStringLiteral("Ask Quillon"), QStringLiteral("Ask about the current selection"),
         QStringLiteral("Question the current research context"), "biotech_outlined", QStringLiteral("ask_ai")},
    }};
    return kCategories;
}

// There is no range check, so `category` must be a declared value. For example, `grants` has the
// value 4 and picks the fifth row.
const AssistantCategoryInfo& assistantCategoryInfo(AssistantCategory category) {
    // The table is in declaration order, so the value is the index.
    return assistantCategories()[static_cast<std::size_t>(category)];
}

QString qualifiedCategoryName(AssistantCategory category) {
    const auto name = categoryName(category);
    // The view carries its own length, which is passed on so that the conversion needs no
    // terminating zero. `grants` gives "AssistantCategory.grants".
    return QStringLiteral("AssistantCategory.") +
           QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The comparison is case-sensitive and looks at the code name, not the label: "email" finds its
// category, "Email" and "Correspondence" do not.
std::optional<AssistantCategory> categoryFromName(std::string_view name) {
    for (const auto& info : assistantCategories()) {
        if (info.name == name) return info.category;
    }
    // An unknown or empty name ends here, so callers must handle the absent result.
    return std::nullopt;
}

}  // namespace quillon
