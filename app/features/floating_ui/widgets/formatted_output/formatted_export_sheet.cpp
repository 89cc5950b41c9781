/*
 * Builds the whole sheet in its constructor, as one column of heading, explanation and two
 * entries. A tap on an entry hands its format string to the dialog host, which closes the sheet
 * with it; that string is the result exportFormattedDocument waits for.
 */
#include "app/features/floating_ui/widgets/formatted_output/formatted_export_sheet.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/overlay/overlay_nav_tile.h"

#include <QVBoxLayout>

namespace quillon {

FormattedExportSheet::FormattedExportSheet(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("formatted-export-sheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPaddingX, kPaddingTop, kPaddingX, kPaddingBottom);
    // The gaps differ (4 under the heading, 12 under the line, 8 between the entries), so the
    // addSpacing calls set them and the layout adds none.
    column->setSpacing(0);

    // Two lines: a narrow panel at a large text size wraps the heading rather than cutting it.
    _heading = new ElidedLabel(QStringLiteral("Download formatted document"), kHeadingLines, this);
    _heading->setTextRole(&TextStyles::titleSmall);
    column->addWidget(_heading);
    column->addSpacing(kHeadingGap);
    auto* line = new ElidedLabel(QStringLiteral("Headings, lists, and tables are preserved in Word or PDF."),
                                 ElidedLabel::kUnlimitedLines, this);
    line->setTextRole(&TextStyles::bodySmall);
    line->setColorRole(&ColorScheme::onSurfaceVariant);
    column->addWidget(line);
    column->addSpacing(kLineGap);

    // Makes the tap handler of one entry. The handler keeps the pointer, not a copy of the text,
    // so pass only string literals; a temporary's buffer would be gone by the time of the tap.
    const auto choose = [this](const char* format) {
        return [this, format] { PanelDialogHost::closeFrom(this, QString::fromLatin1(format)); };
    };
    // The strings given to choose must stay "docx" and "pdf": exportFormattedDocument ends without
    // a message on another value.
    _word = new OverlayNavTile({.title = QStringLiteral("Word (.docx)"),
                                .subtitle = QStringLiteral("Editable document"),
                                .icon = Icon::descriptionOutlined,
                                .onTap = choose("docx")},
                               this);
    _word->setObjectName(QStringLiteral("formatted-export-docx"));
    column->addWidget(_word);
    column->addSpacing(kEntryGap);
    _pdf = new OverlayNavTile({.title = QStringLiteral("PDF (.pdf)"),
                               .subtitle = QStringLiteral("Print-ready document"),
                               .icon = Icon::pictureAsPdfOutlined,
                               .onTap = choose("pdf")},
                              this);
    _pdf->setObjectName(QStringLiteral("formatted-export-pdf"));
    column->addWidget(_pdf);
}

}  // namespace quillon
