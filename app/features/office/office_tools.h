// The office assistant's tool tables: the six e-mail tools and the six meeting tools, in picker
// order, with the picker's label and detail, the hint shown above the instructions box (e-mail),
// the icon and the part of a saved meeting each meeting tool works from. Also the tone tool's
// style choices and the export formats of a meeting result. The run and busy labels of these
// tools are ActionLabels' (email, meeting).
//
// Constant data; any thread.
#pragma once

#include "app/core/kit/icon.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace quillon {

struct OfficeTool {
    QString id;
    QString label;
    QString detail;
    // E-mail tools only; empty for the meeting tools.
    QString hint;
    Icon icon = Icon::widgetsOutlined;
    // Meeting tools only: the context type of a saved meeting the tool wants; empty for e-mail.
    QString contextType;

    bool operator==(const OfficeTool&) const = default;
};

// A labelled value of a fixed choice (a tone style, an export format).
struct OfficeChoice {
    QString label;
    QString value;

    bool operator==(const OfficeChoice&) const = default;
};

inline const QString kDefaultEmailToolId = QStringLiteral("email_draft");
inline const QString kDefaultMeetingToolId = QStringLiteral("meeting_notes");
inline const QString kDefaultContextType = QStringLiteral("combined_context");
inline const QString kDefaultEmailStyle = QStringLiteral("formal");
inline const QString kDefaultExportFormat = QStringLiteral("docx");
// What a tool in neither table shows.
inline constexpr Icon kFallbackOfficeIcon = Icon::widgetsOutlined;
inline constexpr char kFallbackOfficeHint[] = "Uses the text in the box below.";

const std::vector<OfficeTool>& emailTools();
const std::vector<OfficeTool>& meetingTools();
// The row with exactly this id, or null.
const OfficeTool* findEmailTool(QStringView id);
const OfficeTool* findMeetingTool(QStringView id);

// By id across both tables, with the fallbacks for an unknown id.
Icon officeToolIcon(QStringView id);
QString emailToolDetail(QStringView id);
QString meetingToolDetail(QStringView id);
QString emailToolHint(QStringView id);
// The meeting tool's context type; none for an id that is not a meeting tool.
std::optional<QString> meetingContextType(QStringView id);

// "Diplomatic", "Concise", "Formal".
const std::vector<OfficeChoice>& emailStyles();
// "Word" (docx), "PDF" (pdf), "CSV" (csv), in menu order.
const std::vector<OfficeChoice>& officeExportFormats();

}  // namespace quillon
