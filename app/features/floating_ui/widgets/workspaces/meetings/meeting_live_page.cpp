/*
 * Builds the widgets of the live page once and then updates them in place from recorder states.
 * The constructor lays out the status row, level bar, transcript, notes and buttons, and `apply`
 * pushes a state into them. Clicks travel the other way: they run the callbacks in `_arguments`,
 * and the page itself changes only when the next state is applied. `_paused` links the two
 * directions, since the shared Pause/Resume button decides by it which callback to run.
 * `_circlePaused` and `_shownNotes` remember what is on screen, so an unchanged circle or
 * unchanged notes cost nothing.
 */
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_live_page.h"

#include "app/features/floating_ui/widgets/base/elided_label.h"
#include "app/features/floating_ui/widgets/base/styled_button.h"
#include "app/features/floating_ui/widgets/overlay/overlay_card.h"
#include "app/features/floating_ui/widgets/overlay/overlay_section_label.h"
#include "app/features/floating_ui/widgets/theme/icons.h"
#include "app/features/floating_ui/widgets/theme/theme.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_edit_field.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_live_transcript.h"
#include "app/features/floating_ui/widgets/workspaces/meetings/meeting_notes_view.h"
#include "app/features/floating_ui/widgets/workspaces/personal_apps/linear_progress_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quillon {

namespace {

// Spaces the page's blocks as well as the parts of the status row; the button row uses its own,
// tighter 6.
constexpr int kGap = 8;

}  // namespace

MeetingLivePage::MeetingLivePage(Arguments arguments, QWidget* parent)
    : QWidget(parent), _arguments(std::move(arguments)) {
    setObjectName(QStringLiteral("meeting-live-page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 6, 12, 8);
    column->setSpacing(kGap);

    auto* status = new QWidget;
    auto* statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(kGap);
    _circle = new QLabel(status);
    _circle->setObjectName(QStringLiteral("meeting-live-circle"));
    _circle->setFixedSize(kCircleSize, kCircleSize);
    _title = new ElidedLabel(status);
    _title->setObjectName(QStringLiteral("meeting-live-title"));
    _title->setTextRole(&TextStyles::titleSmall);
    // Only as wide as the title; narrower, and it ends in "…".
    _title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _clock = new ElidedLabel(status);
    _clock->setObjectName(QStringLiteral("meeting-live-clock"));
    _clock->setTextRole(&TextStyles::titleSmall);
    _clock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    _level = new ElidedLabel(status);
    _level->setObjectName(QStringLiteral("meeting-live-level"));
    _level->setTextRole(&TextStyles::labelMedium);
    _level->setColorRole(&ColorScheme::onSurfaceVariant);
    _level->setAlignment(Qt::AlignRight);
    _level->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // As wide as the widest level, so the title does not shift as the level changes.
    _level->setMinimumWidth(_level->fontMetrics().horizontalAdvance(QStringLiteral("Input 100%")) + 4);
    statusRow->addWidget(_circle);
    statusRow->addWidget(_title);
    statusRow->addWidget(_clock);
    // Takes the spare width, so the title and clock stay together on the left and the level sits
    // at the right edge.
    statusRow->addStretch(1);
    statusRow->addWidget(_level);
    column->addWidget(new OverlayCard({.child = status}, this));

    _bar = new LinearProgressBar(this);
    _bar->setObjectName(QStringLiteral("meeting-live-level-bar"));
    column->addWidget(_bar);

    _transcript = new MeetingLiveTranscript;
    // The only block of the column with a stretch factor, so extra window height goes to the
    // transcript.
    column->addWidget(new OverlayCard({.child = _transcript}, this), 1);

    column->addWidget(new OverlaySectionLabel({.text = QStringLiteral("Live notes (provisional)")}, this));
    auto* notesScroll = new QScrollArea;
    notesScroll->setObjectName(QStringLiteral("meeting-live-notes-scroll"));
    notesScroll->setFrameShape(QFrame::NoFrame);
    notesScroll->setWidgetResizable(true);
    notesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An empty context is enough here: `apply` passes `live = true`, and in that form the notes
    // view keeps its summary field hidden and never hands it new fields.
    _notes = new MeetingNotesView(MeetingEditField::Context{});
    notesScroll->setWidget(_notes);
    notesScroll->viewport()->setAutoFillBackground(false);
    _notes->setAutoFillBackground(false);
    _notesCard = new OverlayCard({.child = notesScroll}, this);
    _notesCard->setObjectName(QStringLiteral("meeting-live-notes"));
    _notesCard->setFixedHeight(kNotesHeight);
    column->addWidget(_notesCard);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    _pause = makeStyledButton(QStringLiteral("Pause"), QStringLiteral("meeting-pause"), ButtonStyle::outlined, this);
    connect(_pause, &QPushButton::clicked, this, [this] {
        // Chosen at click time from the last applied state, so one connection serves both meanings
        // of the button. The callback is copied before the call and may be empty.
        const auto action = _paused ? _arguments.onResume : _arguments.onPause;
        if (action) action();
    });
    _stop = makeStyledButton(QStringLiteral("Stop"), QStringLiteral("meeting-stop"), ButtonStyle::tonal, this);
    connect(_stop, &QPushButton::clicked, this, [this] {
        if (_arguments.onStop) _arguments.onStop();
    });
    buttons->addWidget(_pause);
    buttons->addWidget(_stop);
    column->addLayout(buttons);

    // The circle is a pixmap with its colour already painted in, so a new theme must draw it
    // again. Clearing `_circlePaused` first is what gets past the early return in `applyCircle`,
    // which would otherwise see the same state and keep the old colour.
    _themeListener = Theme::listen([this](const Theme&) {
        const bool paused = _circlePaused.value_or(false);
        _circlePaused.reset();
        applyCircle(paused);
    });
    // Draws the running circle before any state arrives; `_circlePaused` is still empty, so the
    // call is not skipped.
    applyCircle(false);
}

MeetingLivePage::~MeetingLivePage() = default;

// Cuts to whole seconds and treats a negative time as zero. For example 187.9 s gives 187, so 187
// / 60 = 3 and 187 % 60 = 7, shown as "03:07"; 3725 s gives "62:05", since minutes do not roll
// over into hours.
QString MeetingLivePage::clockText(std::chrono::microseconds elapsed) {
    const auto seconds = std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// "Recording" stands in for a missing title only while running; when paused without a title the
// first part is empty, so that "Paused" stands alone.
MeetingLivePage::TimeText MeetingLivePage::timeText(const MeetingRecorderState& state) {
    const QString clock = state.paused ? QStringLiteral("Paused") : clockText(state.elapsed);
    if (state.meeting && !state.meeting->title.isEmpty()) return {state.meeting->title, QStringLiteral("· ") + clock};
    return {state.paused ? QString() : QStringLiteral("Recording"), clock};
}

void MeetingLivePage::applyCircle(bool paused) {
    // An empty `_circlePaused` equals neither true nor false, so the first call and the one after
    // a theme change always draw.
    if (_circlePaused == paused) return;
    _circlePaused = paused;
    const ColorScheme& colors = Theme::current().colors();
    _circle->setPixmap(Icons::icon(Icon::fiberManualRecord, paused ? colors.outline : colors.error, kCircleSize)
                           .pixmap(kCircleSize));
}

// Can be called for every recorder state, however small the change. The parts that cost more guard
// themselves: the circle, the notes and the button style are compared with what is shown, and the
// transcript keeps its unchanged leading lines.
void MeetingLivePage::apply(const MeetingRecorderState& state) {
    _paused = state.paused;
    // After an error frame the capture has ended: the circle no longer shows a running capture.
    applyCircle(state.paused || !state.recording);
    const TimeText time = timeText(state);
    _title->setText(time.title);
    // A hidden label also gives up its place and spacing in the row, so a lone "Paused" starts
    // right after the circle.
    _title->setVisible(!time.title.isEmpty());
    _clock->setText(time.clock);
    _level->setText(QStringLiteral("Input ") + QString::number(state.level) + QStringLiteral("%"));
    // The bar takes a fraction: level 45 becomes 0.45, and a level above 100 fills the bar and no
    // more. The text above shows the number as it came.
    _bar->apply({.value = std::clamp(state.level / 100.0, 0.0, 1.0)});
    _transcript->apply(state.lines);
    // `_shownNotes` starts empty and so differs even from empty notes. The first state therefore
    // always reaches the notes view, which sets its placeholder text only in `apply`.
    if (_shownNotes != state.notes) {
        _shownNotes = state.notes;
        _notes->apply({.notes = state.notes, .live = true});
    }
    _pause->setText(state.paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    const ButtonStyle style = state.paused ? ButtonStyle::filled : ButtonStyle::outlined;
    // The style is stored plus one because an unset property reads as 0: without the offset, a
    // style whose value is 0 would look as if it were already applied. Restyling is thus limited
    // to the first state and real changes between pause and resume.
    if (_pause->property("meetingStyle").toInt() != static_cast<int>(style) + 1) {
        _pause->setProperty("meetingStyle", static_cast<int>(style) + 1);
        Theme::setButtonStyle(_pause, style);
    }
    // The object name follows the action the button now offers, so a lookup by name must expect
    // either one.
    _pause->setObjectName(state.paused ? QStringLiteral("meeting-resume") : QStringLiteral("meeting-pause"));
}

}  // namespace quillon
