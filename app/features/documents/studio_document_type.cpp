/*
 * Keeps the fixed list of document kinds in one function-local static and answers lookups by id
 * with a linear search over it. Ids are compared exactly. The two lookups differ in what an
 * unknown id gets: a whole entry falls back to the front of the list, a hint falls back to a
 * general sentence.
 */
#include "app/features/documents/studio_document_type.h"

#include <algorithm>

namespace quillon {

const std::vector<StudioDocumentType>& studioDocumentTypes() {
    // Built on the first call and kept until the program ends, so references handed out by the
    // lookup stay valid. Order matters beyond display: the front entry is also the fallback.
    static const std::vector<StudioDocumentType> types = {
        {QStringLiteral("letter"), QStringLiteral("Letter"),
         QStringLiteral("Who it is for, and what the letter should say. Include names and dates you want in it.")},
        {QStringLiteral("memo"), QStringLiteral("Memo"), QStringLiteral("Who it is for, and the points to cover.")},
        {QStringLiteral("report"), QStringLiteral("Report"),
         QStringLiteral("The facts and findings. Mention a source if you want it cited.")},
        {QStringLiteral("proposal"), QStringLiteral("Proposal"),
         QStringLiteral("What you are proposing, and the points that support it.")},
        {QStringLiteral("agenda"), QStringLiteral("Agenda"), QStringLiteral("One agenda item per line.")},
        {QStringLiteral("minutes"), QStringLiteral("Meeting minutes"),
         QStringLiteral("What was discussed, what was decided, and who will do what.")},
        {QStringLiteral("sop"), QStringLiteral("SOP"), QStringLiteral("What the procedure is for, then one step per line.")},
        {QStringLiteral("checklist"), QStringLiteral("Checklist"), QStringLiteral("One item per line.")},
        {QStringLiteral("notice"), QStringLiteral("Administrative notice"),
         QStringLiteral("Who should see this, and what they need to know.")},
        {QString::fromUtf8(kCombinedDocumentTypeId), QStringLiteral("Combined document"),
         QStringLiteral("What this pack is for. Leave blank to keep each file as its own section.")},
    };
    return types;
}

const StudioDocumentType& studioDocumentType(const QString& id) {
    const auto& all = studioDocumentTypes();
    const auto found = std::ranges::find(all, id, &StudioDocumentType::id);
    // front() needs a non-empty table. "Memo" with a capital M matches nothing and gives the
    // letter entry.
    return found == all.end() ? all.front() : *found;
}

// Searches the table itself, because studioDocumentType would answer an unknown id with the
// letter's hint.
QString studioBriefHint(const QString& id) {
    const auto& all = studioDocumentTypes();
    const auto found = std::ranges::find(all, id, &StudioDocumentType::id);
    return found == all.end() ? QString::fromUtf8(kFallbackBriefHint) : found->briefHint;
}

}  // namespace quillon
