/*
 * Holds the fixed table of presentation looks and finds one by id, falling back to the first row
 * when no id matches.
 */
#include "app/features/documents/presentation_template_look.h"

#include <algorithm>

namespace quillon {

// Rows are filled by position, so the order of the five numbers matters: they share one form, and
// swapping two would still compile. The id is the key and must be unique, whereas the last string
// may repeat: "forest" and "glacier" both use "sidebar". The first row doubles as the fallback, so
// moving "ocean" changes what an unknown id gets.
const std::vector<PresentationTemplateLook>& presentationTemplates() {
    static const std::vector<PresentationTemplateLook> looks = {
        {QStringLiteral("ocean"), QStringLiteral("Ocean"), QStringLiteral("Blue band across a light briefing slide."),
         0xFFF4F8FC, 0xFF103060, 0xFF1B5FC4, 0xFF1B5FC4, 0xFF60748C, QStringLiteral("band")},
        {QStringLiteral("slate"), QStringLiteral("Slate"), QStringLiteral("Quiet editorial type with a thin rule."),
         0xFFFAFAF9, 0xFF18181B, 0xFF18181B, 0xFF18181B, 0xFF71717A, QStringLiteral("editorial")},
        {QStringLiteral("forest"), QStringLiteral("Forest"), QStringLiteral("Deep green panel beside the content."),
         0xFFF7FAF6, 0xFF103A24, 0xFF125C3A, 0xFF125C3A, 0xFF5A7060, QStringLiteral("sidebar")},
        {QStringLiteral("midnight"), QStringLiteral("Midnight"), QStringLiteral("Dark room slides with a cool accent."),
         0xFF0F121C, 0xFFF4F6FB, 0xFF7DA8FF, 0xFF1C2230, 0xFF949EB4, QStringLiteral("spotlight")},
        {QStringLiteral("harbor"), QStringLiteral("Harbor"), QStringLiteral("Navy split with a gold line."),
         0xFFFFFFFF, 0xFF0C2440, 0xFFBA9248, 0xFF0C2A4A, 0xFF647488, QStringLiteral("split")},
        {QStringLiteral("linen"), QStringLiteral("Linen"), QStringLiteral("Warm paper with numbered points."),
         0xFFFAF6EF, 0xFF48281A, 0xFFA65430, 0xFFA65430, 0xFF8C7462, QStringLiteral("numbered")},
        {QStringLiteral("aurora"), QStringLiteral("Aurora"), QStringLiteral("Indigo field with a teal card."),
         0xFF121030, 0xFFF4F0FF, 0xFF5EEAD4, 0xFF242048, 0xFFA8A0C4, QStringLiteral("glow")},
        {QStringLiteral("coral"), QStringLiteral("Coral"), QStringLiteral("Soft sand with a card for each point."),
         0xFFFFF7F2, 0xFF7A2424, 0xFFE05C4E, 0xFFE05C4E, 0xFFA07068, QStringLiteral("cards")},
        {QStringLiteral("ink"), QStringLiteral("Ink"), QStringLiteral("Black field and a large slide number."),
         0xFF0C0C0C, 0xFFFAFAFA, 0xFFF2B84B, 0xFF3A3A3A, 0xFF969696, QStringLiteral("monument")},
        {QStringLiteral("glacier"), QStringLiteral("Glacier"), QStringLiteral("Ice-blue rail and open white space."),
         0xFFF6FAFC, 0xFF123A4E, 0xFF0E7490, 0xFFD6ECF2, 0xFF64808C, QStringLiteral("sidebar")},
    };
    return looks;
}

// Compares ids exactly, case included, so "ink" finds its row but "Ink" gets "ocean". The end test
// must come before the dereference, and front() relies on the table never being empty. The
// reference points into the static table and outlives the call.
const PresentationTemplateLook& presentationTemplateById(const QString& id) {
    const auto& looks = presentationTemplates();
    const auto found = std::ranges::find(looks, id, &PresentationTemplateLook::id);
    return found == looks.end() ? looks.front() : *found;
}

}  // namespace quillon
