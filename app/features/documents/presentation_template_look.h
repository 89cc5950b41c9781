// PresentationTemplateLook: one of the ten slide looks a generated presentation takes. The id is
// what the presentation studio and the research communication workspace send to the backend as
// the deck's theme; the backend draws the real slides, so the colours and the layout id here
// only draw the picker's miniature slides and must match the description the user reads.
//
// presentationTemplates is the constant table in the order of the picker's grid;
// presentationTemplateById never fails. Pure data; any thread.
#pragma once

#include <QRgb>
#include <QString>

#include <vector>

namespace quillon {

inline constexpr char kDefaultPresentationTemplateId[] = "ocean";

struct PresentationTemplateLook {
    QString id;
    QString name;
    // One sentence, shown under the grid.
    QString description;
    // ARGB colours of the miniature slide.
    QRgb background = 0;
    QRgb titleColor = 0;
    QRgb accent = 0;
    QRgb panel = 0;
    QRgb muted = 0;
    // Chooses the miniature's drawing ("band", "sidebar", …); an unknown one draws the default.
    QString layout;

    bool operator==(const PresentationTemplateLook&) const = default;
};

const std::vector<PresentationTemplateLook>& presentationTemplates();
// The look whose id is exactly `id` (case-sensitive), else the first ("ocean"), "" included.
const PresentationTemplateLook& presentationTemplateById(const QString& id);

}  // namespace quillon
