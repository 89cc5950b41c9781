// FormattedExportSheet: the bottom sheet in which the user picks the format of a formatted
// export: the heading "Download formatted document", one line on what is kept, and one entry
// each for Word and PDF. Choosing an entry closes the sheet with "docx" or "pdf"; any other way
// of closing it gives no format.
//
// Shown by exportFormattedDocument in the caller's workspace dialog host, which owns it while it
// is open. UI thread only.
#pragma once

#include <QWidget>

namespace quillon {

class ElidedLabel;
class OverlayNavTile;

class FormattedExportSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPaddingX = 16;
    static constexpr int kPaddingTop = 18;
    static constexpr int kPaddingBottom = 16;
    static constexpr int kHeadingGap = 4;
    static constexpr int kLineGap = 12;
    static constexpr int kEntryGap = 8;
    static constexpr int kHeadingLines = 2;

    explicit FormattedExportSheet(QWidget* parent = nullptr);

    ElidedLabel* heading() const { return _heading; }
    OverlayNavTile* wordEntry() const { return _word; }
    OverlayNavTile* pdfEntry() const { return _pdf; }

private:
    ElidedLabel* _heading = nullptr;
    OverlayNavTile* _word = nullptr;
    OverlayNavTile* _pdf = nullptr;
};

}  // namespace quillon
