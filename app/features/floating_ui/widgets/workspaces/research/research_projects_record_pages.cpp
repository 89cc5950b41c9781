/*
 * Builds the six pages of an open project once and refills them from state snapshots. The
 * constructor runs the build functions, which store the widgets that later calls touch. apply()
 * hands an open project's record to applyRecord, which rewrites the line lists and resets the two
 * card lists only when the record differs from the one shown. Cards are made later, on demand, by
 * closures that hold the entries they need. The texts of the input fields come through
 * ResearchProjectsFields instead.
 */
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_record_pages.h"

#include "app/core/api/records/research_project_record.h"
#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/growing_text_field.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/formatted_output/formatted_output_view.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_hint.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_project_card_list.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_fields.h"
#include "app/features/floating_ui/widgets/workspaces/research/research_projects_parts.h"
#include "app/features/research_projects/project_tool_catalog.h"
#include "app/features/research_projects/research_projects_controller.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quillon {

namespace {

// The pages, by their place in the strip.
enum Page : std::size_t { overview, documents, notes, history, saved, tasks };

// The layout has no parent yet; it gets an owner when the caller passes it to addLayout.
QVBoxLayout* lineColumn() {
    auto* lines = new QVBoxLayout();
    lines->setSpacing(4);
    return lines;
}

}  // namespace

ResearchProjectsRecordPages::ResearchProjectsRecordPages(ResearchProjectsController& controller,
                                                         ResearchProjectsFields& fields, Arguments arguments,
                                                         QWidget* parent)
    : QObject(parent), _controller(controller), _arguments(std::move(arguments)) {
    // The order must match the Page enum, because applyRecord looks pages up by it: _pages[notes]
    // is the third entry, built by buildNotes. A page added or moved in one place has to change in
    // the other.
    _pages = {buildOverview(fields, parent), buildDocuments(parent), buildNotes(fields, parent),
              buildHistory(parent),          buildSaved(parent),     buildTasks(fields, parent)};
}

QWidget* ResearchProjectsRecordPages::buildOverview(ResearchProjectsFields& fields, QWidget* parent) {
    QVBoxLayout* l = nullptr;
    QWidget* p = projectPage(&l, parent);
    // Bound to the same ProjectField as the list pane's New project title, so the two show one
    // text; the object names differ to tell them apart.
    _title = fields.line(ProjectField::title, QStringLiteral("project-overview-title"), p);
    _discipline = fields.line(ProjectField::discipline, QStringLiteral("project-discipline"), p);
    _problem = fields.box(ProjectField::problem, QStringLiteral("project-problem"), p);
    _questions = fields.box(ProjectField::questions, QStringLiteral("project-questions"), p);
    _objectives = fields.box(ProjectField::objectives, QStringLiteral("project-objectives"), p);
    l->addWidget(projectLabelled(QStringLiteral("Title"), _title, p));
    l->addWidget(projectLabelled(QStringLiteral("Discipline"), _discipline, p));
    l->addWidget(projectLabelled(QStringLiteral("Research problem"), _problem, p));
    l->addWidget(projectLabelled(QStringLiteral("Research questions"), _questions, p));
    l->addWidget(projectLabelled(QStringLiteral("Objectives"), _objectives, p));
    _saveOverview = makeStyledButton(QStringLiteral("Save overview"), QStringLiteral("project-save-overview"),
                                     ButtonStyle::filled, p);
    connect(_saveOverview, &QPushButton::clicked, this, [this] { _controller.saveOverview(); });
    l->addWidget(_saveOverview, 0, Qt::AlignLeft);
    // Made empty; applyRecord fills it from the record's "confidentiality_note".
    _confidentiality = new OverlayHint(p);
    _confidentiality->setMaxLines(ElidedLabel::kUnlimitedLines);
    l->addWidget(_confidentiality);
    return p;
}

QWidget* ResearchProjectsRecordPages::buildDocuments(QWidget* parent) {
    QVBoxLayout* l = nullptr;
    QWidget* p = projectPage(&l, parent);
    _upload = makeStyledButton(QStringLiteral("Upload document / dataset"), QStringLiteral("project-upload"),
                               ButtonStyle::tonal, p);
    connect(_upload, &QPushButton::clicked, this, [this] { _controller.uploadDocument(); });
    l->addWidget(_upload, 0, Qt::AlignLeft);
    _documentLines = lineColumn();
    l->addLayout(_documentLines);
    return p;
}

QWidget* ResearchProjectsRecordPages::buildNotes(ResearchProjectsFields& fields, QWidget* parent) {
    QVBoxLayout* l = nullptr;
    QWidget* p = projectPage(&l, parent);
    _note = fields.box(ProjectField::note, QStringLiteral("project-note"), p);
    _addNote = projectEntryForm(l, QStringLiteral("New note"), _note, QStringLiteral("Add note"),
                                QStringLiteral("project-add-note"), p);
    connect(_addNote, &QPushButton::clicked, this, [this] { _controller.addNote(); });
    // The lines go below the form, so the input stays in place however many notes there are.
    _noteLines = lineColumn();
    l->addLayout(_noteLines);
    return p;
}

QWidget* ResearchProjectsRecordPages::buildHistory(QWidget* parent) {
    QVBoxLayout* l = nullptr;
    QWidget* p = projectPage(&l, parent);
    l->addWidget(new OverlaySectionLabel({.text = QStringLiteral("History")}, p));
    _noAnalyses = new OverlayHint({.text = QString::fromUtf8(kNoAnalysesHint)}, p);
    _noAnalyses->setMaxLines(ElidedLabel::kUnlimitedLines);
    l->addWidget(_noAnalyses);
    // The list starts without entries; applyRecord gives it a count and a function that makes the
    // cards.
    _historyList = new ResearchProjectCardList(kHistoryCardEstimatePx, p);
    _historyList->setObjectName(QStringLiteral("project-history-list"));
    l->addWidget(_historyList);
    return p;
}

QWidget* ResearchProjectsRecordPages::buildSaved(QWidget* parent) {
    QVBoxLayout* l = nullptr;
    QWidget* p = projectPage(&l, parent);
    _outputList = new ResearchProjectCardList(kSavedCardEstimatePx, p);
    _outputList->setObjectName(QStringLiteral("project-output-list"));
    l->addWidget(_outputList);
    return p;
}

QWidget* ResearchProjectsRecordPages::buildTasks(ResearchProjectsFields& fields, QWidget* parent) {
    QVBoxLayout* l = nullptr;
    QWidget* p = projectPage(&l, parent);
    _task = fields.line(ProjectField::task, QStringLiteral("project-task"), p);
    _addTask = projectEntryForm(l, QStringLiteral("Revision task"), _task, QStringLiteral("Add task"),
                                QStringLiteral("project-add-task"), p);
    connect(_addTask, &QPushButton::clicked, this, [this] { _controller.addTask(); });
    l->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Tasks")}, p));
    // Tasks and milestones share this page but keep a column each, so that fillProjectLines can
    // empty one without touching the other.
    _taskLines = lineColumn();
    l->addLayout(_taskLines);
    l->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Milestones")}, p));
    _milestoneLines = lineColumn();
    l->addLayout(_milestoneLines);
    return p;
}

// The icon is drawn in a theme colour at a theme-scaled size, so it has to be made again when the
// theme changes. buildDocuments sets none, so this must also run once at the start.
void ResearchProjectsRecordPages::restyle() {
    const Theme& theme = Theme::current();
    _upload->setIcon(Icons::icon(Icon::upload, theme.colors().onSecondaryContainer, theme.scaled(18)));
}

void ResearchProjectsRecordPages::fill() {
    // Both lists are asked without checking which page is open: a hidden list makes nothing.
    _historyList->fill();
    _outputList->fill();
}

void ResearchProjectsRecordPages::apply(const ResearchProjectsState& s) {
    // Without an open project the pages keep their last content and `_shownProject` stays set, so
    // opening the same unchanged record again rebuilds nothing.
    if (s.hasOpenProject()) applyRecord(s);
    // Runs on every call, outside applyRecord, because `busy` can change while the record stays
    // the same.
    for (QPushButton* b : {_saveOverview, _upload, _addNote, _addTask}) b->setEnabled(!s.busy);
}

void ResearchProjectsRecordPages::applyRecord(const ResearchProjectsState& s) {
    // The same record object needs no further work. A different object may still hold equal
    // content, which the deeper comparison below finds out; its first half guards the first call,
    // when nothing has been shown yet.
    if (_shownProject == s.project) return;
    // A reload that brings the record shown (a busy flip's other half) keeps every card.
    const bool same = _shownProject && *_shownProject == *s.project;
    // Stored even when the content is equal, so the next call with this object ends at the first
    // test.
    _shownProject = s.project;
    if (same) return;
    const Json& project = *s.project;
    _confidentiality->apply({.text = recordText(project, "confidentiality_note")});

    // One list serves all four columns in turn. It has to be cleared between them, or the
    // documents would appear again among the notes.
    QStringList lines;
    for (const Json& d : recordList(project, "documents")) lines << documentLine(d);
    fillProjectLines(_documentLines, lines, _pages[documents]);
    lines.clear();
    for (const Json& n : recordList(project, "notes")) lines << noteLine(n);
    fillProjectLines(_noteLines, lines, _pages[notes]);
    lines.clear();
    for (const Json& t : recordList(project, "tasks")) lines << taskLine(t);
    fillProjectLines(_taskLines, lines, _pages[tasks]);
    lines.clear();
    for (const Json& m : recordList(project, "milestones")) lines << milestoneLine(m);
    fillProjectLines(_milestoneLines, lines, _pages[tasks]);

    // The cards are made when they scroll into view, long after this function has returned, so the
    // closure owns the entries and does not refer into `s`. Through the shared pointer, copies of
    // the closure share one vector.
    auto analyses = std::make_shared<const std::vector<Json>>(recordList(project, "analyses"));
    _noAnalyses->setVisible(analyses->empty());
    _historyList->reset(analyses->size(), [analyses](std::size_t i, QWidget* parent) {
        return makeHistoryCard((*analyses)[i], parent);
    });
    auto outputs = std::make_shared<const std::vector<Json>>(recordList(project, "outputs"));
    // Unlike the history cards, these need `this`: their buttons call back through `_arguments`.
    _outputList->reset(outputs->size(), [this, outputs](std::size_t i, QWidget* parent) {
        return makeOutputCard((*outputs)[i], static_cast<int>(i), parent);
    });
}

// The body is filled first, without a parent, and handed to the card at the end as its child.
QWidget* ResearchProjectsRecordPages::makeHistoryCard(const Json& analysis, QWidget* parent) {
    auto* body = new QWidget();
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto* name = new ElidedLabel(analysisToolName(analysis), 1, body);
    name->setTextRole(&TextStyles::labelLarge);
    l->addWidget(name);
    // The key is looked up only after contains(), because [] on a const Json must not be used with
    // a key that is absent.
    const Json* used =
        analysis.is_object() && analysis.contains("used_project_context") ? &analysis["used_project_context"] : nullptr;
    // Only a JSON true counts. A missing key, null, 1 or the string "true" all read as "No project
    // context".
    const bool withContext = used && used->is_boolean() && used->get<bool>();
    l->addWidget(projectSmallLine(
        withContext ? QStringLiteral("Used project context") : QStringLiteral("No project context"), body));
    // The height limit bounds how much of the page one long result can take.
    l->addWidget(new FormattedOutputView(
        {.text = recordText(analysis, "result_text"), .maxHeight = kHistoryOutputMaxHeight}, body));
    auto* card = new OverlayCard({.child = body}, parent);
    card->setObjectName(QStringLiteral("project-analysis"));
    return card;
}

QWidget* ResearchProjectsRecordPages::makeOutputCard(const Json& output, int index, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(QStringLiteral("project-output"));
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto* title = new ElidedLabel(recordTextOrNone(output, "title").value_or(QStringLiteral("Output")), 2, card);
    title->setTextRole(&TextStyles::labelLarge);
    l->addWidget(title);
    l->addWidget(new FormattedOutputView(
        {.text = recordText(output, "content"), .maxHeight = kSavedOutputMaxHeight, .framed = true}, card));
    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    // Reading a saved output starts nothing: both stay enabled while an
    // operation runs.
    auto* copy = makeStyledButton(QStringLiteral("Copy"), QStringLiteral("project-output-copy"), ButtonStyle::text,
                                  card);
    auto* download = makeStyledButton(QStringLiteral("Download"), QStringLiteral("project-output-download"),
                                      ButtonStyle::text, card);
    // `index` is the output's place in the record's "outputs" when the card was made. It stays
    // valid because applyRecord resets the list, and with it the cards, when the record changes.
    // With `this` as context, the connection ends when this object is destroyed, even if the card
    // is still there.
    connect(copy, &QPushButton::clicked, this, [this, index] { _arguments.onCopyOutput(index); });
    connect(download, &QPushButton::clicked, this, [this, index] { _arguments.onDownloadOutput(index); });
    row->addWidget(copy);
    row->addWidget(download);
    // Takes the rest of the row, so both buttons stay at the left at their own width.
    row->addStretch(1);
    l->addLayout(row);
    return card;
}

}  // namespace quillon
