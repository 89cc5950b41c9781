// The presentation studio: outlines drafted from a text, decks rendered from an outline in one
// of the slide looks, and the rendered file.
//
//   POST /api/v1/presentations/draft {"text", "title"?, "depth", "instructions"?, "use_llm"}
//        -> {"title", "outline_text", "slide_count", "note", "depth", "used_llm": false}
//   POST /api/v1/presentations/render {"title", "outline_text", "theme"} -> {"id", "filename",
//        "size", "theme", "slide_count"}
//   GET  /api/v1/presentations/{id}/file -> the bytes
//
// An outline is "# " and the deck title, then one "## " heading per slide with its bullets.
// A rendered deck is a real PowerPoint file (files/pptx_writer.h) in the look named by the
// theme: a title slide in front of the outline's slides, so its slide_count (the file's slides)
// is one more than the draft's.
#include "tools/backend/backend_context.h"
#include "tools/backend/files/pptx_writer.h"
#include "tools/backend/route_error.h"
#include "tools/backend/router.h"
#include "tools/backend/routes/route_areas.h"
#include "tools/backend/routes/route_helpers.h"

#include <QRegularExpression>

namespace quillon::backend {

namespace {

constexpr int kMaxSlides = 12;
constexpr int kSentencesPerSlide = 3;
constexpr int kHeadingWords = 6;
constexpr int kTalkingPointWords = 12;

// The text's paragraphs, or, for a text of one paragraph, its sentences in threes.
std::vector<QStringList> slideSentences(const QString& text) {
    static const QRegularExpression kParagraphBreak(QStringLiteral("\\n\\s*\\n"));
    std::vector<QStringList> slides;
    const QStringList paragraphs = text.split(kParagraphBreak, Qt::SkipEmptyParts);
    if (paragraphs.size() > 1) {
        for (const QString& p : paragraphs) {
            const QStringList s = sentences(p, 1000);
            if (!s.isEmpty()) slides.push_back(s);
        }
    } else {
        const QStringList all = sentences(text, 1000);
        for (int i = 0; i < all.size(); i += kSentencesPerSlide)
            slides.push_back(all.mid(i, kSentencesPerSlide));
    }
    if (static_cast<int>(slides.size()) > kMaxSlides) slides.resize(kMaxSlides);
    return slides;
}

QString slideBlock(const QStringList& slide, const std::string& depth) {
    QStringList lines{QStringLiteral("## ") + firstWords(slide.first(), kHeadingWords)};
    if (depth == "titles") return lines.first();
    const int points = depth == "detailed" ? 5 : kSentencesPerSlide;
    for (int i = 0; i < slide.size() && i < points; ++i) {
        lines.append(QStringLiteral("- ") +
                     (depth == "detailed" ? slide[i] : firstWords(slide[i], kTalkingPointWords)));
    }
    if (depth == "speaker_notes") lines.append(QStringLiteral("Notes: ") + slide.join(u' '));
    return lines.join(u'\n');
}

}  // namespace

void registerPresentationsRoutes(Router& router, BackendContext& context) {
    router.post(QStringLiteral("/api/v1/presentations/draft"), [](const Request& request) {
        const Json body = request.jsonObject();
        const QString text = fromStd(requiredText(body, "text"));
        const std::string depth = textMember(body, "depth", "talking_points");
        if (depth != "titles" && depth != "talking_points" && depth != "detailed" &&
            depth != "speaker_notes") {
            throw RouteError(422, "validation_error",
                             "depth must be titles, talking_points, detailed or speaker_notes.");
        }
        const QString guidance = fromStd(trimmed(textMember(body, "instructions")));
        boolMember(body, "use_llm", false);
        QString title = fromStd(trimmed(textMember(body, "title")));
        if (title.isEmpty()) title = firstWords(text, kHeadingWords);

        const std::vector<QStringList> slides = slideSentences(text);
        QStringList blocks{QStringLiteral("# ") + title};
        for (const QStringList& slide : slides) blocks.append(slideBlock(slide, depth));
        Json out;
        out["title"] = toStd(title);
        out["outline_text"] = toStd(blocks.join(QStringLiteral("\n\n")));
        out["slide_count"] = slides.size();
        out["note"] =
            guidance.isEmpty() ? std::string() : toStd(QStringLiteral("Guidance noted: ") + guidance);
        out["depth"] = depth;
        out["used_llm"] = false;
        return Response::json(out);
    });

    router.post(QStringLiteral("/api/v1/presentations/render"), [&context](const Request& request) {
        const Json body = request.jsonObject();
        const QString outline = fromStd(requiredText(body, "outline_text"));
        const QString theme = fromStd(trimmed(textMember(body, "theme", "ocean")));
        const DeckLook* look = deckLook(theme);
        if (!look) {
            throw RouteError(422, "validation_error", "Unknown slide look \"" + toStd(theme) + "\".");
        }
        QString title = fromStd(trimmed(textMember(body, "title")));
        if (title.isEmpty()) title = QStringLiteral("Presentation");
        const QString filename =
            safeFileStem(title, QStringLiteral("presentation")) + QStringLiteral(".pptx");
        const std::vector<DeckSlide> slides = outlineSlides(outline);
        const StoredFile file = keepFile(context.store, request.installKey(), FileFamily::presentation, "render",
                                         filename, contentTypeFor(filename), pptxBytes(title, slides, *look), "deck");
        Json out;
        out["id"] = file.id;
        out["filename"] = toStd(file.filename);
        out["size"] = file.bytes.size();
        out["theme"] = toStd(theme);
        out["slide_count"] = slides.size() + 1;
        return Response::json(out);
    });

    router.get(QStringLiteral("/api/v1/presentations/{id}/file"), [&context](const Request& request) {
        return fileDownload(
            requireFile(context.store, request.installKey(), pathId(request), FileFamily::presentation));
    });
}

}  // namespace quillon::backend
