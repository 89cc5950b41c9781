/*
 * Shows a saved meeting for reading, editing, copying and export, and starts the generation of
 * documents from it. The constructor builds the widgets once; after that each recorder state and
 * each theme change runs through apply, which refills the fields and picks the transcript, the
 * notes or the document view for the stack. One document view serves all tabs that have an app id.
 * Edits go back to the recorder as patches, and typed text is tracked under a key in the shared
 * MeetingPageEdits. Detached work either carries its own copies or checks that the page still
 * exists before touching it.
 */
#include "app/features/floating_ui/widgets/base/confirmation_dialog.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_workspace_page.h"

#include "app/core/api/api_exception.h"
#include "app/core/api/brindlex_api.h"
#include "app/core/api/records/meeting_labels.h"
#include "app/core/files/safe_save_name.h"
#include "app/core/files/save_bytes.h"
#include "app/core/kit/async.h"
#include "app/core/kit/operation_runner.h"
#include "app/core/window/file_dialog_service.h"
#include "app/features/floating_ui/notice_service.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/flow_layout.h"
#include "app/features/floating_ui/widgets/base/panel_dialog_host.h"
#include "app/features/floating_ui/widgets/base/panel_drop_down_field.h"
#include "app/features/floating_ui/widgets/base/panel_menu.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/base/workspace_dialog_host.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_notes_view.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_transcript_list.h"
#include "app/features/meeting_notetaker/meeting_page_edits.h"
#include "app/features/meeting_notetaker/meeting_page_tabs.h"
#include "app/features/meeting_notetaker/meeting_recorder.h"
#include "app/providers.h"

#include <QClipboard>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quillon {

namespace {

constexpr int kStatusIconSize = 14;
constexpr int kButtonIconSize = 18;
constexpr int kGap = 8;

struct ExportFormat {
    const char* label;
    const char* value;
};
// The position in this table is also the index in the drop-down, so the two must keep the same
// order. The value, not the label, is stored as the chosen format, sent with the export and used
// as the ending of a fallback file name.
constexpr ExportFormat kExportFormats[] = {{"Word", "docx"}, {"PDF", "pdf"}, {"CSV", "csv"}};

// The plain microphone stands for every other status, including the empty one that apply uses when
// no meeting is open.
Icon statusIcon(const QString& status) {
    if (status == QLatin1String("failed")) return Icon::errorOutline;
    if (status == QLatin1String("completed")) return Icon::checkCircleOutline;
    if (status == QLatin1String("recording")) return Icon::fiberManualRecord;
    return Icon::micNone;
}

// The confirmation before meeting content leaves the application.
QWidget* exportConfirmation() {
    return confirmationDialog({.key = QStringLiteral("meeting-export"),
                               .title = QStringLiteral("Export meeting content"),
                               .text = QStringLiteral("The file can include names, decisions and other meeting "
                                                      "information. Continue only if you are allowed to share it."),
                               .confirmLabel = QStringLiteral("Export")});
}

// The notes as the backend keeps them, with `summary` and `provisional` given; the rest as it is.
Json notesContent(const LiveNotes& notes, const QString& summary, bool provisional) {
    // Starting from an empty array makes an empty list come out as [] rather than null.
    const auto texts = [](const QStringList& items) {
        Json out = Json::array();
        for (const QString& item : items) out.push_back(toUtf8(item));
        return out;
    };
    // The object is built whole each time: an edit of the summary alone also carries the topics,
    // key points, decisions, actions and questions of the notes passed in.
    Json content = Json::object();
    content["summary"] = toUtf8(summary);
    content["topics"] = texts(notes.topics);
    content["key_points"] = texts(notes.keyPoints);
    content["decisions"] = Json(notes.decisions);
    content["actions"] = Json(notes.actions);
    content["questions"] = texts(notes.questions);
    content["provisional"] = provisional;
    return content;
}

// The icon size set here matches the size in which apply draws the icons, so they are shown
// unscaled.
QPushButton* rowButton(const QString& text, const QString& name, ButtonStyle style, QWidget* parent) {
    QPushButton* button = makeStyledButton(text, name, style, parent);
    button->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
    return button;
}

}  // namespace

MeetingWorkspacePage::MeetingWorkspacePage(ProviderContainer& ref, Arguments arguments, QWidget* parent)
    : QWidget(parent), _ref(ref), _arguments(std::move(arguments)) {
    setObjectName(QStringLiteral("meeting-workspace-page"));
    // The caller may leave the edits out; the page then keeps its own. This must come before
    // _context copies the pointer, and the rest of the page relies on it not being null.
    if (!_arguments.edits) _arguments.edits = std::make_shared<MeetingPageEdits>();
    std::shared_ptr<NoticeService> notices = _ref.get(noticeProvider);
    // The failure callback holds the notice service and not the page. A save that outlives the
    // page can therefore still report its error through a copy of this context.
    _context = {.edits = _arguments.edits,
                .onFieldTap = _arguments.onFieldTap,
                .onFailure = [notices](const QString& message) { notices->post(message); }};
    // The callbacks below capture this bare pointer, so the recorder must not be null and must
    // outlive the page.
    MeetingRecorder* recorder = _arguments.recorder;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 8);
    column->setSpacing(kGap);

    // Header card.
    auto* header = new QWidget;
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(kGap);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(4);
    _statusIcon = new QLabel(header);
    _statusIcon->setObjectName(QStringLiteral("meeting-status-icon"));
    _statusLabel = new ElidedLabel(header);
    _statusLabel->setObjectName(QStringLiteral("meeting-status"));
    _statusLabel->setTextRole(&TextStyles::labelMedium);
    _lineCount = new ElidedLabel(header);
    _lineCount->setObjectName(QStringLiteral("meeting-line-count"));
    _lineCount->setTextRole(&TextStyles::labelSmall);
    _lineCount->setColorRole(&ColorScheme::onSurfaceVariant);
    _lineCount->setAlignment(Qt::AlignRight);
    statusRow->addWidget(_statusIcon);
    statusRow->addWidget(_statusLabel);
    statusRow->addStretch(1);
    statusRow->addWidget(_lineCount);
    headerColumn->addLayout(statusRow);
    // Only the prefix of the key is known here. apply adds the meeting's id before the constructor
    // returns, and again for each later state.
    _title = new MeetingEditField(_context, {.key = QStringLiteral("title-")}, header);
    _participants = new MeetingEditField(_context, {.key = QStringLiteral("people-")}, header);
    headerColumn->addWidget(_title);
    headerColumn->addWidget(_participants);
    column->addWidget(new OverlayCard({.child = header}, this));

    // Tab row.
    auto* tabScroll = _tabScroll = new QScrollArea(this);
    tabScroll->setObjectName(QStringLiteral("meeting-tabs"));
    tabScroll->setFrameShape(QFrame::NoFrame);
    tabScroll->setWidgetResizable(true);
    tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* tabRow = _tabRow = new QWidget;
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(4);
    // Chips are added in the order of meetingTabs(), so _tabs[i] belongs to meetingTabs()[i].
    // apply depends on that match when it marks the selected chip.
    for (const MeetingTab& tab : meetingTabs()) {
        auto* chip = rowButton(tab.label, QStringLiteral("meeting-tab-") + tab.value, ButtonStyle::outlined, tabRow);
        chip->setToolTip(tab.value);
        const QString value = tab.value;
        // A click only tells the recorder which tab is wanted. The chip's look and the body follow
        // when the new state comes back through apply.
        connect(chip, &QPushButton::clicked, this, [recorder, value] { recorder->selectTab(value); });
        tabLayout->addWidget(chip);
        _tabs.push_back(chip);
    }
    tabLayout->addStretch(1);
    tabScroll->setWidget(tabRow);
    // The panel's surface shows through (setWidget turns the fill on); the scroll bar, shown
    // when the chips overflow, takes its own height below them instead of covering them.
    tabScroll->viewport()->setAutoFillBackground(false);
    tabRow->setAutoFillBackground(false);
    // The chips' height is known only once their style (and the UI scale) applies, so the row
    // is fitted again whenever its layout changes.
    tabRow->installEventFilter(this);
    tabScroll->installEventFilter(this);
    fitTabRow();
    column->addWidget(tabScroll);

    // Tab body.
    _bodyScroll = new QScrollArea(this);
    _bodyScroll->setObjectName(QStringLiteral("meeting-tab-body"));
    _bodyScroll->setFrameShape(QFrame::NoFrame);
    _bodyScroll->setWidgetResizable(true);
    _bodyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body = new QStackedWidget;
    _transcript = new MeetingTranscriptList(_context, _body);
    _notes = new MeetingNotesView(_context, _body);
    _document = new QWidget(_body);
    auto* docColumn = new QVBoxLayout(_document);
    docColumn->setContentsMargins(0, 0, 0, 0);
    docColumn->setSpacing(kGap);
    _docEmpty = new ElidedLabel(QStringLiteral("Nothing here yet. Create it from the transcript."),
                                ElidedLabel::kUnlimitedLines, _document);
    _docEmpty->setObjectName(QStringLiteral("document-empty"));
    _docEmpty->setTextRole(&TextStyles::bodySmall);
    _docCreate = rowButton(QString(), QStringLiteral("document-create"), ButtonStyle::filled, _document);
    // One button serves every document tab, so the app id is read at the click from what
    // applyDocument stored last.
    connect(_docCreate, &QPushButton::clicked, this, [this] {
        const MeetingCreateEntry& entry = meetingCreateEntry(_documentAppId);
        runGenerate(entry.appId, entry.tab);
    });
    // The stale note stands apart from the draft: an info mark on a tinted box.
    _staleBox = new QWidget(_document);
    _staleBox->setObjectName(QStringLiteral("document-stale-box"));
    _staleBox->setAttribute(Qt::WA_StyledBackground);
    auto* staleRow = new QHBoxLayout(_staleBox);
    staleRow->setContentsMargins(10, 8, 10, 8);
    staleRow->setSpacing(8);
    _staleIcon = new QLabel(_staleBox);
    _staleIcon->setObjectName(QStringLiteral("document-stale-icon"));
    _stale = new ElidedLabel(QString::fromUtf8(kStaleNote), ElidedLabel::kUnlimitedLines, _staleBox);
    _stale->setObjectName(QStringLiteral("document-stale"));
    _stale->setTextRole(&TextStyles::bodySmall);
    _stale->setColorRole(&ColorScheme::onTertiaryContainer);
    staleRow->addWidget(_staleIcon, 0, Qt::AlignTop);
    staleRow->addWidget(_stale, 1);
    _draft = new MeetingEditField(_context, {.key = QStringLiteral("output-"), .minLines = 6, .maxLines = 12},
                                  _document);
    _saveEdits = rowButton(QStringLiteral("Save edits"), QStringLiteral("document-save-edits"), ButtonStyle::text,
                           _document);
    connect(_saveEdits, &QPushButton::clicked, this, [this, recorder] {
        // The output is looked up afresh at the click, because the state may have moved on since
        // the draft was filled. Without an output there is nothing to save.
        const std::optional<MeetingOutput> output = latestMeetingOutput(recorder->state(), _documentAppId);
        if (!output) return;
        const QString key = _draft->fields().key;
        // Without typed text under the draft's key the stored content is sent, so a click on an
        // unedited draft saves the same text again.
        const QString text = _arguments.edits->typed(key).value_or(output->content);
        // An explicit save always goes; the loss of focus that follows must not send it again.
        _arguments.edits->markSent(key, text);
        MeetingEditField::Context context = _context;
        // The coroutine captures nothing and works on copies in its own frame, so the save and its
        // error report do not need the page. On failure the same key and text that went to
        // markSent go to sendFailed. The last handler also keeps other exceptions from leaving the
        // detached task.
        runDetached([](MeetingRecorder* r, QString id, QString content, QString key,
                       MeetingEditField::Context context) -> QCoro::Task<> {
            try {
                co_await r->patchOutput(id, content);
            } catch (const ApiException& e) {
                context.edits->sendFailed(key, content);
                context.onFailure(toQString(e.message()));
            } catch (...) {
                context.edits->sendFailed(key, content);
                context.onFailure(QString::fromLatin1(kUnreadableReplyMessage));
            }
        }(recorder, output->id, text, key, context));
    });
    docColumn->addWidget(_docEmpty);
    docColumn->addWidget(_docCreate, 0, Qt::AlignLeft);
    docColumn->addWidget(_staleBox);
    docColumn->addWidget(_draft);
    docColumn->addWidget(_saveEdits, 0, Qt::AlignLeft);
    docColumn->addStretch(1);
    _body->addWidget(_transcript);
    _body->addWidget(_notes);
    _body->addWidget(_document);
    _bodyScroll->setWidget(_body);
    _bodyScroll->viewport()->setAutoFillBackground(false);
    _body->setAutoFillBackground(false);
    column->addWidget(_bodyScroll, 1);

    // Bottom row.
    auto* bottom = new QWidget(this);
    auto* flow = new FlowLayout(bottom, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    _create = rowButton(QStringLiteral("Create"), QStringLiteral("meeting-create"), ButtonStyle::tonal, bottom);
    _createMenu = PanelMenu::attachTo(_create);
    for (const MeetingCreateEntry& entry : meetingCreateEntries()) {
        // "&" would mark a mnemonic ("Decisions & Actions").
        QAction* action = _createMenu->addEntry(QString(entry.tab).replace(u'&', QStringLiteral("&&")));
        // The handler keeps the tab's own name, not the menu label with its doubled "&".
        // runGenerate passes it to selectTab, and apply compares the selected name with the names
        // in meetingTabs().
        const QString appId = entry.appId;
        const QString tab = entry.tab;
        connect(action, &QAction::triggered, this, [this, appId, tab] { runGenerate(appId, tab); });
    }
    _copy = rowButton(QStringLiteral("Copy"), QStringLiteral("meeting-copy"), ButtonStyle::outlined, bottom);
    connect(_copy, &QPushButton::clicked, this, [this] { copyTab(); });
    _format = new PanelDropDownField(bottom);
    _format->setObjectName(QStringLiteral("meeting-export-format"));
    QStringList labels;
    for (const ExportFormat& f : kExportFormats) labels.append(QString::fromLatin1(f.label));
    _format->setOptions(labels);
    _format->setMinimumWidth(110);
    // Index 1 stores "pdf". An index outside the table, such as -1 for no choice, stores an empty
    // string, which the next apply shows as the first entry.
    connect(_format, &PanelDropDownField::currentIndexChanged, this, [this](int index) {
        const bool known = index >= 0 && index < static_cast<int>(std::size(kExportFormats));
        _arguments.edits->setExportFormat(known ? QString::fromLatin1(kExportFormats[index].value) : QString());
    });
    _export = rowButton(QStringLiteral("Export"), QStringLiteral("meeting-export"), ButtonStyle::filled, bottom);
    connect(_export, &QPushButton::clicked, this, [this] { exportTab(); });
    for (QWidget* w : {static_cast<QWidget*>(_create), static_cast<QWidget*>(_copy), static_cast<QWidget*>(_format),
                       static_cast<QWidget*>(_export)}) {
        flow->addWidget(w);
    }
    column->addWidget(bottom);

    _listener = recorder->listen([this](const MeetingRecorderState& state) { apply(state); });
    // Icons and tints are drawn in the theme's colours, so they need a new apply, and a new style
    // can change the height of the chips, so the row is fitted as well.
    _themeListener = Theme::listen([this](const Theme&) {
        apply(_arguments.recorder->state());
        fitTabRow();
    });
    // This comes last because apply touches the header, the tabs, all three bodies and the bottom
    // row, which must exist by then.
    apply(recorder->state());
}

MeetingWorkspacePage::~MeetingWorkspacePage() = default;

// Fills every part of the page from one state. It runs for each state the recorder reports, so it
// reuses the widgets and must give the same result when called twice with the same state.
void MeetingWorkspacePage::apply(const MeetingRecorderState& state) {
    MeetingRecorder* recorder = _arguments.recorder;
    const Theme& theme = Theme::current();
    // Without an open meeting the status, the id and the texts below are empty strings, so the
    // page empties instead of keeping the last meeting's values.
    const QString status = state.meeting ? state.meeting->status : QString();
    const QColor tint = status == QLatin1String("failed") ? theme.colors().error : theme.colors().primary;
    _statusIcon->setPixmap(Icons::icon(statusIcon(status), tint, kStatusIconSize).pixmap(kStatusIconSize));
    _statusLabel->setText(meetingStatusLabel(status));
    _statusLabel->setColor(tint);
    _lineCount->setText(QString::number(state.lines.size()) + QStringLiteral(" lines"));

    const QString id = state.meeting ? state.meeting->id : QString();
    // The key holds the meeting's id: for an id "m1" it is "title-m1". Text typed for one meeting
    // is thus kept apart from that of the next one shown in the same field.
    _title->apply({.key = QStringLiteral("title-") + id,
                   .caption = QStringLiteral("Title"),
                   .hint = QStringLiteral("Meeting name"),
                   .initialText = state.meeting ? state.meeting->title : QString(),
                   .save = [recorder](QString text) { return recorder->patchMeeting(std::move(text)); }});
    _participants->apply({.key = QStringLiteral("people-") + id,
                          .caption = QStringLiteral("Participants"),
                          .hint = QStringLiteral("Names, separated by commas"),
                          .initialText = state.meeting ? state.meeting->participants : QString(),
                          .save = [recorder](QString text) {
                              // The title goes as nullopt and only the participants carry a value;
                              // the title field does the reverse by passing just its own text.
                              return recorder->patchMeeting(std::nullopt, std::move(text));
                          }});

    const MeetingTab& current = meetingTab(state.tab);
    // The "selected" property is read back by revealSelectedTab, so this loop has to finish before
    // that call.
    for (std::size_t i = 0; i < _tabs.size(); ++i) {
        const bool selected = meetingTabs()[i].value == state.tab;
        Theme::setButtonStyle(_tabs[i], selected ? ButtonStyle::tonal : ButtonStyle::outlined);
        _tabs[i]->setProperty("selected", selected);
    }
    revealSelectedTab();

    // The notes tab is known by its name, document tabs by having an app id, and whatever is left
    // shows the transcript. A new tab without an app id would therefore show the transcript too.
    if (current.value == QLatin1String("AI Notes")) {
        // The callbacks below run long after this state reference has gone, so they hold their own
        // copy of the notes. A saved summary goes out together with the other notes as they were
        // at this apply.
        const LiveNotes notes = state.notes;
        _notes->apply({.notes = notes,
                       .live = false,
                       .saveSummary =
                           [recorder, notes](QString summary) {
                               // Editing the summary leaves the provisional mark as it was; only
                               // the review below clears it.
                               return recorder->patchNotes(notesContent(notes, summary, notes.provisional));
                           },
                       .onMarkReviewed =
                           [this, recorder, notes] {
                               // Marking as reviewed sends the same notes with the summary
                               // unchanged and provisional set to false.
                               Json content = notesContent(notes, notes.summary, false);
                               MeetingEditField::Context context = _context;
                               // As with Save edits, the task runs on copies and reports through
                               // the context, so it can finish without the page.
                               runDetached([](MeetingRecorder* r, Json content,
                                              MeetingEditField::Context context) -> QCoro::Task<> {
                                   try {
                                       co_await r->patchNotes(std::move(content), false);
                                   } catch (const ApiException& e) {
                                       context.onFailure(toQString(e.message()));
                                   } catch (...) {
                                       context.onFailure(QString::fromLatin1(kUnreadableReplyMessage));
                                   }
                               }(recorder, std::move(content), context));
                           }});
        _body->setCurrentWidget(_notes);
    } else if (!current.appId.isEmpty()) {
        applyDocument(state, current.appId);
        _body->setCurrentWidget(_document);
    } else {
        // The transcript's save hands the line id and the one edited field on to the recorder; the
        // field left out stays nullopt.
        _transcript->apply({.lines = state.lines,
                            .live = false,
                            .save = [recorder](QString lineId, std::optional<QString> speaker,
                                               std::optional<QString> text) {
                                return recorder->patchSegment(std::move(lineId), std::move(speaker), std::move(text));
                            }});
        _body->setCurrentWidget(_transcript);
    }
    // The stack would be as tall as its tallest tab (a long transcript under a short note);
    // the tabs not shown take no height.
    for (int i = 0; i < _body->count(); ++i) {
        // For its minimum height the stack looks at every tab. Ignored counts as no height. Fixed
        // makes the transcript's full size hint count, so the scroll area scrolls the list instead
        // of squeezing it. Preferred lets the notes and the document shrink to their minimum. With
        // the transcript selected the three policies are Fixed, Ignored, Ignored.
        QWidget* tab = _body->widget(i);
        const QSizePolicy::Policy vertical = tab == _body->currentWidget()
                                                 ? (tab == _transcript ? QSizePolicy::Fixed : QSizePolicy::Preferred)
                                                 : QSizePolicy::Ignored;
        if (tab->sizePolicy().verticalPolicy() != vertical) {
            tab->setSizePolicy(tab->sizePolicy().horizontalPolicy(), vertical);
        }
    }

    _create->setEnabled(!state.busy);
    // The width depends on the theme's font and scale, and theme changes arrive through apply, so
    // the menu is measured again here.
    fitCreateMenu();
    // The menu may already be open when a state turns busy, so its entries are disabled as well as
    // the button that opens it.
    for (QAction* action : _createMenu->entries()) action->setEnabled(!state.busy);
    // A stored format of "pdf" gives index 1. One that matches no entry, an empty one included,
    // leaves index 0, which is Word.
    int formatIndex = 0;
    for (std::size_t i = 0; i < std::size(kExportFormats); ++i) {
        if (_arguments.edits->exportFormat() == QLatin1String(kExportFormats[i].value)) formatIndex = static_cast<int>(i);
    }
    _format->setCurrentIndex(formatIndex);
    const QColor iconColor = theme.colors().onSecondaryContainer;
    _create->setIcon(Icons::icon(Icon::autoAwesome, iconColor, kButtonIconSize));
    _copy->setIcon(Icons::icon(Icon::contentCopy, theme.colors().primary, kButtonIconSize));
    _export->setIcon(Icons::icon(Icon::download, theme.colors().onPrimary, kButtonIconSize));
}

// Switches the document view between two forms. Without an output it shows the empty text and the
// create button; with one it shows the draft and Save edits, plus the stale box when the output is
// marked stale.
void MeetingWorkspacePage::applyDocument(const MeetingRecorderState& state, const QString& appId) {
    // The click handlers of Create and Save edits read this id, so it has to change together with
    // the document shown.
    _documentAppId = appId;
    const MeetingCreateEntry& entry = meetingCreateEntry(appId);
    const std::optional<MeetingOutput> output = latestMeetingOutput(state, appId);
    _docEmpty->setVisible(!output);
    _docCreate->setVisible(!output);
    _docCreate->setText(QStringLiteral("Create ") + entry.shortName.toLower());
    _docCreate->setIcon(Icons::icon(Icon::autoAwesome, Theme::current().colors().onPrimary, kButtonIconSize));
    _docCreate->setEnabled(!state.busy);
    _staleBox->setVisible(output && output->stale);
    const ColorScheme& colors = Theme::current().colors();
    // The colour is written with its alpha, so a translucent theme colour stays translucent in the
    // style sheet.
    _staleBox->setStyleSheet(QStringLiteral("#document-stale-box { background: %1; border-radius: 8px; }")
                                 .arg(colors.tertiaryContainer.name(QColor::HexArgb)));
    _staleIcon->setPixmap(
        Icons::icon(Icon::infoOutlined, colors.onTertiaryContainer, kStatusIconSize + 2).pixmap(kStatusIconSize + 2));
    _draft->setVisible(output.has_value());
    _saveEdits->setVisible(output.has_value());
    // The draft is hidden by now, so its fields can stay as they are until an output turns up.
    if (!output) return;
    MeetingRecorder* recorder = _arguments.recorder;
    const QString outputId = output->id;
    // The key holds both id and version: id "a1" in version 2 gives "output-a1-2". A new version
    // starts under a fresh key, so text typed into the older one is not laid over it.
    _draft->apply({.key = QStringLiteral("output-") + output->id + u'-' + QString::number(output->version),
                   .caption = QStringLiteral("Draft"),
                   .hint = QStringLiteral("Edit, then save"),
                   .initialText = output->content,
                   .minLines = 6,
                   .maxLines = 12,
                   .save = [recorder, outputId](QString text) { return recorder->patchOutput(outputId, std::move(text)); }});
}

void MeetingWorkspacePage::fitCreateMenu() {
    // The menu measures its entries before the panel's style gives it its font, which cut the
    // longest one ("Decisions & Actions"); it is kept wide enough for the page's text instead,
    // with room for a larger face.
    const QFontMetrics metrics((Theme::current().text().bodyLarge).font());
    int widest = 0;
    for (const MeetingCreateEntry& entry : meetingCreateEntries()) {
        // The plain tab name is measured, not the label with the doubled "&", since the menu draws
        // that pair as a single sign.
        widest = std::max(widest, metrics.horizontalAdvance(entry.tab));
    }
    const Theme& theme = Theme::current();
    // Both paddings count twice, for the left and the right side, and are scaled like the rest of
    // the interface.
    const int padding = 2 * theme.scaled(PanelMenu::kPadding) + 2 * theme.scaled(PanelMenu::kItemPaddingX);
    // The extra is 15 percent in whole numbers: a widest name of 200 pixels gives 200 * 115 / 100
    // = 230, and the padding is added to that.
    _createMenu->setMinimumMenuWidth(widest * 115 / 100 + padding);
}

void MeetingWorkspacePage::fitTabRow() {
    // Size hints depend on the style, which Qt may not have applied to a widget that was never
    // shown. Polishing the row, the chips and the bar first makes the hints below usable.
    _tabRow->ensurePolished();
    for (QPushButton* chip : _tabs) chip->ensurePolished();
    QScrollBar* bar = _tabScroll->horizontalScrollBar();
    bar->ensurePolished();
    // Room for the scroll bar below the chips, so it never covers them when it shows.
    const int height = _tabRow->sizeHint().height() + bar->sizeHint().height() + 4;
    // Setting the height resizes the scroll area, and the event filter answers a resize by calling
    // this method again. The comparison ends that circle once the height fits. Chips of 32 and a
    // bar of 12 pixels, for example, give 32 + 12 + 4 = 48.
    if (_tabScroll->minimumHeight() != height || _tabScroll->maximumHeight() != height) {
        _tabScroll->setFixedHeight(height);
    }
}

// Scrolls the tab row so that the chip marked by apply is in view, with 8 pixels to spare at the
// sides. It does nothing while no chip is marked.
void MeetingWorkspacePage::revealSelectedTab() {
    QPushButton* selected = nullptr;
    for (QPushButton* chip : _tabs) {
        if (chip->property("selected").toBool()) selected = chip;
    }
    if (!selected) return;
    _tabScroll->ensureWidgetVisible(selected, 8, 0);
    // Before the first layout the chip has no place yet; try once more when it has.
    QTimer::singleShot(0, this, [this, chip = QPointer<QPushButton>(selected)] {
        if (chip && chip->property("selected").toBool()) _tabScroll->ensureWidgetVisible(chip, 8, 0);
    });
}

bool MeetingWorkspacePage::eventFilter(QObject* watched, QEvent* event) {
    const bool relayout = event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize ||
                          event->type() == QEvent::Show || event->type() == QEvent::StyleChange;
    // Style, scale and layout changes all reach the page as one of these four events on the row or
    // its scroll area.
    if ((watched == _tabRow || watched == _tabScroll) && relayout) fitTabRow();
    // A narrower panel can push the selected chip out of view, so a resize of the scroll area
    // brings it back.
    if (watched == _tabScroll && event->type() == QEvent::Resize) revealSelectedTab();
    // The event is passed on and not swallowed, so the watched widgets still handle it themselves.
    return QWidget::eventFilter(watched, event);
}

void MeetingWorkspacePage::notify(const QString& text) { _ref.read(noticeProvider).post(text); }

void MeetingWorkspacePage::runGenerate(const QString& appId, const QString& tab) {
    // The buttons are disabled while busy, but only as of the last apply; this test reads the
    // state as it is at the call.
    if (_arguments.recorder->state().busy) return;
    _createMenu->close();
    // The task takes its strings by value, so they are copied into its frame and the references
    // received here need not outlive this call.
    runDetached(generateTask(QPointer<MeetingWorkspacePage>(this), _arguments.recorder, appId, tab));
}

QCoro::Task<> MeetingWorkspacePage::generateTask(QPointer<MeetingWorkspacePage> self, MeetingRecorder* recorder,
                                                 QString appId, QString tab) {
    // The recorder outlives the page (the container owns it); the tab is chosen even when the
    // generation failed, so the user sees where the document would be.
    const auto life = recorder;
    co_await recorder->generate(appId);
    (void)self;
    if (!life->disposed()) recorder->selectTab(tab);
}

void MeetingWorkspacePage::copyTab() {
    // The text is made from the recorder's state and trimmed, so a tab with nothing but white
    // space counts as empty. In that case the clipboard keeps what it had.
    const QString text = meetingTabText(_arguments.recorder->state()).trimmed();
    if (text.isEmpty()) {
        notify(QString::fromLatin1(kNothingToCopyMessage));
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    notify(QString::fromLatin1(kCopiedMessage));
}

void MeetingWorkspacePage::exportTab() {
    // Kind and format are read at the click and handed over by value. A change of tab or format
    // while the dialogs are open does not alter an export already under way.
    const QString kind = meetingTab(_arguments.recorder->state().tab).exportKind;
    runDetached(exportTask(_arguments.edits->exportFormat(), kind));
}

// Runs the export in order: confirmation, export by the recorder, download, choice of a place,
// writing. After each wait the page is checked through the QPointer, because the panel can close
// during any of them.
QCoro::Task<> MeetingWorkspacePage::exportTask(QString format, QString kind) {
    const QPointer<MeetingWorkspacePage> self(this);
    MeetingRecorder* recorder = _arguments.recorder;
    ProviderContainer& ref = _ref;
    const QVariant answer = co_await workspaceDialogHost(this)->exec(exportConfirmation(), PanelDialogOptions{});
    // Nothing is exported without an answer equal to true, as the recorder is first asked after
    // this line.
    if (!self || answer != QVariant(true)) co_return;
    // Stays empty when the user backs out or the recorder returns no file, and then no notice is
    // posted.
    std::optional<QString> notice;
    try {
        const std::optional<MeetingExportFile> file = co_await recorder->exportMeeting(format, kind);
        if (!self || !file) co_return;
        // The shared pointer in the coroutine's frame keeps the client alive for the length of the
        // download.
        const std::shared_ptr<BrindlexApi> api = ref.get(apiClientProvider);
        const QByteArray bytes = co_await api->downloadDocument(file->id);
        if (!self) co_return;
        QString suggested = safeSaveName(file->filename);
        // If no usable name is left, the file is called after the kind and the format, so a PDF
        // export still gets a name that ends in ".pdf".
        if (suggested.isEmpty()) suggested = kind + u'.' + format;
        const std::shared_ptr<FileDialogService> dialogs = ref.get(fileDialogProvider);
        // The place is asked for after the download, with the bytes already in memory. Cancelling
        // here leaves nothing on disk.
        const std::optional<QString> path = co_await dialogs->saveLocation(suggested, FileTypeGroup{});
        if (!self || !path) co_return;
        const SaveBytesResult saved = saveBytes(*path, bytes);
        // Success names just the file: a path ending in "/plan.pdf" gives "Saved plan.pdf." A
        // failure shows the full path, so the user sees which place could not be written.
        notice = saved ? QStringLiteral("Saved ") + QFileInfo(*path).fileName() + u'.'
                       : QStringLiteral("Could not save ") + *path + u'.';
    } catch (const ApiException& e) {
        notice = toQString(e.message());
    } catch (...) {
        notice = QString::fromLatin1(kUnreadableReplyMessage);
    }
    // The handlers above can also run after the page has gone, and notify uses a member, so the
    // page is checked once more here.
    if (self && notice) notify(*notice);
}

}  // namespace quillon
