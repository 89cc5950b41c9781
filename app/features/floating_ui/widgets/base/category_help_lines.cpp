/*
 * Holds the help texts in a constant map from category to lines, built once on the first lookup. A
 * lookup returns a reference to the stored list, or to a shared empty list when the category has
 * no entry. Callers can therefore keep the reference without copying, and use emptiness as the
 * sign that there is no help to show.
 */
#include "app/features/floating_ui/widgets/base/category_help_lines.h"

#include <map>

namespace quillon {

namespace {

// Decodes each literal as UTF-8, which matters for the texts with an em dash, and keeps the order
// given.
QStringList lines(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* text : texts) out.append(QString::fromUtf8(text));
    return out;
}

const std::map<AssistantCategory, QStringList>& helpLines() {
    // Each comma-separated literal is one line of help. Neighbouring literals without a comma join
    // into one, as with the slide look sentence that ends in "export."; a comma dropped between
    // two lines would merge them without a compile error.
    static const std::map<AssistantCategory, QStringList> map = {
        {AssistantCategory::writing,
         lines({"Highlight the text, pick a tool, then read the result.", "Copy it, or press Replace to put it back.",
                "If Replace is missing, paste it yourself.", "Words that were not in your text are not added."})},
        {AssistantCategory::documents,
         lines({"Create writes a Word or PDF from your brief.", "A missing name or date stays blank.",
                "Read a file answers only from that file."})},
        {AssistantCategory::researchDesign,
         lines({"Paste a proposal or upload DOCX/PDF/TXT.", "Reviews are advisory \u2014 not ethics approval.",
                "Sample size needs alpha, power, and effect size; n is never invented.",
                "Download or copy the review report when done."})},
        {AssistantCategory::grants,
         lines({"Upload or paste the funding call \u2014 requirements are extracted from that text only.",
                "Budget totals use your line items; figures are never invented.",
                "Proposal review separates compliance, scientific merit, missing evidence, and improvements."})},
        {AssistantCategory::researchComms,
         lines({"Outputs stay grounded in the research content you supply.",
                "Poster and graphical-abstract tools are content planners unless a tested file export is offered.",
                "The presentation generator lets you pick a slide look (Ocean, Forest, Midnight, and more) before "
                "export."})},
        {AssistantCategory::documentReview,
         lines({"Upload or paste a manuscript, proposal, or thesis chapter.", "Tap detected sections to focus the critic.",
                "Reviews are advisory \u2014 not peer review or examination.",
                "Corrections complete only with your confirmation and evidence."})},
        {AssistantCategory::email,
         lines({"This writes a draft from the message you select.", "Copy it into your mail program.",
                "Quillon AI does not send it."})},
        {AssistantCategory::meetings,
         lines({"Write from your notes, or record when people know.", "An owner or date appears only when the notes say it.",
                "A follow-up draft is not sent.", "Recording does not start by itself."})},
        {AssistantCategory::data,
         lines({"Upload CSV/XLSX, inspect variables, then approve a library analysis.",
                "Means, p-values, and coefficients come from pandas/SciPy/statsmodels \u2014 never invented.",
                "Missing values and outliers are reported, not silently removed.",
                "Sheets mode keeps Vornik spreadsheet planning tools."})},
        {AssistantCategory::tasks,
         lines({"Next steps come from the text you select.", "An owner or date is filled in only when the text says so.",
                "Saving the list does not send a reminder."})},
        {AssistantCategory::presentations,
         lines({"Create an outline from your notes, then edit it.",
                "Pick a slide look first \u2014 Ocean, Forest, Midnight, and more. Your words stay the same.",
                "Save PowerPoint writes a file you can keep editing."})},
    };
    return map;
}

}  // namespace

const QStringList& categoryHelpLines(AssistantCategory category) {
    // Static because the function returns a reference: a local list would be gone by the time the
    // caller read it.
    static const QStringList none;
    const auto& map = helpLines();
    // Uses find because the map is const and operator[] would need to insert a missing key. For
    // askAi it gives end(), and so the empty list.
    const auto it = map.find(category);
    // Both branches are const lists of the same type, so the conditional yields a reference to the
    // stored list and not a temporary copy.
    return it == map.end() ? none : it->second;
}

}  // namespace quillon
