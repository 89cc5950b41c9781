// The stand-in's PowerPoint decks: the slide looks it knows (the ten ids the application sends
// as a deck's theme, with the colours its slides are drawn in), the slides of an outline, and
// pptxBytes, a real presentation (Office Open XML) of a title slide and the outline's slides.
//
// An outline is "# " and the deck title, then one "## " heading per slide with its bullets
// ("- " or "* " lines; any other line is a plain paragraph of the slide). An outline written
// without any "## " heading gives one slide per block of lines (blank lines between), the
// block's first line its title; "# " blocks give none. The package holds the presentation, one
// slide master, one layout, a theme named after the look and the slides, each slide with the
// look's background, its title in the look's title colour and an accent rule; every text is
// XML-escaped. Pure functions; any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace quillon::backend {

// Colours as "RRGGBB".
struct DeckLook {
    QString id;
    QString name;
    QString background;
    QString title;
    QString accent;
    QString muted;
};

// The ten looks, in the application's order.
const std::vector<DeckLook>& deckLooks();
// The look `id` (exactly), or null for an unknown one.
const DeckLook* deckLook(const QString& id);

struct DeckSlide {
    QString title;
    // The bullets, without their markers.
    QStringList points;
    // Other lines of the slide ("Notes: …").
    QStringList paragraphs;
};

std::vector<DeckSlide> outlineSlides(const QString& outline);

// The deck: a title slide of `title`, then `slides`; slide count slides.size() + 1.
QByteArray pptxBytes(const QString& title, const std::vector<DeckSlide>& slides, const DeckLook& look);

}  // namespace quillon::backend
