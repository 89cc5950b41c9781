/*
 * Builds one view at a time for the current mode and keeps the header, the segment control and the
 * hint in step with it. The constructor lays out the fixed parts, makes the first view and then
 * refreshes. A press in the segment control comes back through selectMode, which sets the mode,
 * swaps the view in the column and refreshes again. The mode is the shared state: makeView and
 * refresh both read it, so it has to be set before either runs.
 */
#include "app/features/floating_ui/widgets/panels/document_workspace.h"

#include "app/features/floating_ui/widgets/base/category_help_button.h"
#include "app/features/floating_ui/widgets/base/segmented_buttons.h"
#include "app/features/floating_ui/widgets/overlay/overlay_header.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/panels/document_reader_panel.h"
#include "app/features/floating_ui/widgets/workspaces/research/literature_workspace.h"
#include "app/features/floating_ui/widgets/workspaces/studios/document_studio_panel.h"

#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

namespace {

// These ids serve both as the mode and as the ids of the segments, so what the control hands to
// onSelected can be compared with them directly.
const QString kLiterature = QStringLiteral("literature");
const QString kDraft = QStringLiteral("draft");
const QString kRead = QStringLiteral("read");

constexpr int kHintGap = 8;

// What the header shows for a segment; refresh() copies it over on each mode change.
struct SegmentLook {
    QString title;
    Icon icon;
    QString subtitle;
};

// An id that is neither "draft" nor "read" gets the Literature look, the same fallback modeOf()
// uses. The titles repeat the labels given to the segment control in the constructor, so a renamed
// segment has to be changed in both places.
SegmentLook lookOf(const QString& mode) {
    if (mode == kDraft) {
        return {QStringLiteral("Create"), Icon::descriptionOutlined,
                QStringLiteral("Write a new Word or PDF from one brief.")};
    }
    if (mode == kRead) {
        return {QStringLiteral("Read file"), Icon::menuBookOutlined,
                QStringLiteral("Open a DOCX, PDF, or TXT to summarise, ask, or compare.")};
    }
    return {QStringLiteral("Literature"), Icon::libraryBooksOutlined,
            QStringLiteral("Multi-paper analysis with source-linked evidence.")};
}

// Turns the caller's free text into one of the three modes. The comparison is exact: "read" stays
// "read", while an empty string or "Read" opens "literature".
QString modeOf(const QString& initialMode) {
    if (initialMode == kRead || initialMode == kDraft) return initialMode;
    return kLiterature;
}

// Stands where a segment's own view will be: its name, centred in the space.
QWidget* segmentPlaceholder(const QString& name, QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("documents-placeholder"));
    auto* layout = new QVBoxLayout(view);
    auto* label = new OverlayHint({.text = name}, view);
    label->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addStretch(1);
    return view;
}

}  // namespace

// The mode is worked out from the stored _arguments, not from the parameter, which has been moved
// from by then. This relies on _arguments being declared before _mode in the class.
DocumentWorkspace::DocumentWorkspace(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : QWidget(parent), _ref(ref), _arguments(std::move(arguments)), _mode(modeOf(_arguments.initialMode)) {
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);

    _header = new OverlayHeader(this);
    _column->addWidget(_header);

    auto* controls = new QWidget(this);
    auto* controlsLayout = new QVBoxLayout(controls);
    controlsLayout->setContentsMargins(12, 8, 12, 0);
    controlsLayout->setSpacing(kHintGap);
    _segments = new SegmentedButtons({.segments = {{kLiterature, QStringLiteral("Literature"), Icon::libraryBooksOutlined},
                                                   {kDraft, QStringLiteral("Create"), Icon::editDocument},
                                                   {kRead, QStringLiteral("Read file"), Icon::menuBookOutlined}},
                                      .selected = _mode,
                                      .onSelected = [this](const QString& mode) { selectMode(mode); }},
                                     controls);
    _segments->setObjectName(QStringLiteral("documents-segments"));
    controlsLayout->addWidget(_segments);
    // The hint sits under the segments for good and is only hidden or shown, so a switch does not
    // rebuild the controls.
    _readHint = new OverlayHint({.text = QString::fromUtf8(kReadSegmentHint)}, controls);
    _readHint->setObjectName(QStringLiteral("documents-read-hint"));
    controlsLayout->addWidget(_readHint);
    _column->addWidget(controls);

    _view = makeView();
    // The stretch of 1 gives the view the height that the header and the controls leave over.
    // refresh() comes last because it uses the header, the segments and the hint.
    _column->addWidget(_view, 1);
    refresh();
}

void DocumentWorkspace::selectMode(const QString& mode) {
    // An unknown id is ignored here and the current segment stays, unlike at construction, where
    // it falls back to Literature.
    if (mode != kLiterature && mode != kDraft && mode != kRead) return;
    // Choosing the segment already open must not rebuild it, since that would throw away what the
    // user has in the view.
    if (mode == _mode) return;
    _mode = mode;
    // The view left goes at once: its tasks see it gone and drop what arrives later.
    QWidget* fresh = makeView();
    // The layout hands back the old widget's item, which is ours to delete.
    delete _column->replaceWidget(_view, fresh);
    // Deleted only after the layout has let go of it and the new view has taken its place in the
    // column.
    delete _view;
    _view = fresh;
    // A widget made under a parent that is already on screen starts hidden, so it is shown
    // explicitly.
    _view->show();
    refresh();
}

// Makes the view for _mode as a child of this widget; placing it in the column is left to the
// caller. The arguments are read afresh from _arguments each time, so a preselected reader
// operation or literature tool applies again whenever its segment is reopened.
QWidget* DocumentWorkspace::makeView() {
    if (_mode == kRead) {
        return new DocumentReaderPanel(_ref,
                                       {.onBack = _arguments.onBack,
                                        .onFieldTap = _arguments.onFieldTap,
                                        .initialAction = _arguments.readerAction},
                                       this);
    }
    if (_mode == kDraft) {
        return new DocumentStudioPanel(_ref, {.onFieldTap = _arguments.onFieldTap, .hostFlag = false}, this);
    }
    if (_mode == kLiterature) {
        return new LiteratureWorkspace(_ref,
                                       {.onBack = _arguments.onBack,
                                        .onFieldTap = _arguments.onFieldTap,
                                        .toolId = _arguments.literatureToolId},
                                       false, this);
    }
    return segmentPlaceholder(lookOf(_mode).title, this);
}

void DocumentWorkspace::refresh() {
    const SegmentLook look = lookOf(_mode);
    // The first refresh finds the header without actions and makes the help button; later ones
    // pass the same button back, so switching segments does not pile up new ones.
    auto* help = _header->fields().actions.empty() ? new CategoryHelpButton(AssistantCategory::documents, _header)
                                                   : _header->fields().actions.front();
    _header->apply({.title = look.title,
                    .icon = look.icon,
                    .onBack = _arguments.onBack,
                    .actions = {help},
                    .subtitle = look.subtitle});
    // The segment list is handed back as it stands; only the selection follows the mode, which
    // also covers a mode set by a call to selectMode() rather than by a press.
    _segments->apply({.segments = _segments->fields().segments,
                      .selected = _mode,
                      .onSelected = [this](const QString& mode) { selectMode(mode); }});
    _readHint->setVisible(_mode == kRead);
}

}  // namespace quillon
