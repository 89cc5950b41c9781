// The sixteen document review tools, eight for manuscripts and peer review and eight for
// theses: backend app id, label (also the run button's text), one-line description, group, and
// the flags that decide the review workspace's fields and inputs. The project tool catalog takes
// them in this order.
//
// Constant data; any thread.
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace quillon {

// The picker lists the manuscript group first, then the thesis group.
enum class ReviewToolGroup { manuscript, thesis };

struct ReviewTool {
    QString id;
    QString label;
    QString description;
    ReviewToolGroup group = ReviewToolGroup::manuscript;
    // Comments alone are enough input; the comments field is shown.
    bool commentsOnly = false;
    // All uploads are sent as one list; the upload button reads "Upload chapters".
    bool multiFile = false;
    // Keeps a board on the backend across runs: needs no text, sends a board action, shows the
    // comments and evidence fields.
    bool board = false;

    bool operator==(const ReviewTool&) const = default;
};

// The tool the review workspace opens on when it is given no id of its own (also the lookup's
// fallback).
inline const QString kDefaultReviewToolId = QStringLiteral("qx_manuscript_reviewer");

// All sixteen, manuscript tools first.
const std::vector<ReviewTool>& reviewTools();
// The tool with exactly this id (case-sensitive); the first tool ("qx_manuscript_reviewer") for
// any other text.
const ReviewTool& reviewToolById(QStringView id);
// Whether some tool has exactly this id.
bool isReviewToolId(QStringView id);

}  // namespace quillon
