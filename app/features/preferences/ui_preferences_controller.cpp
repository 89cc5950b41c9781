/*
 * Holds the current UiPreferences, announces changes through stateChanged and saves them to the
 * preference store. It starts from the defaults; a load on a later event-loop turn brings in the
 * stored values, except for fields changed in the meantime. The saving setters publish first and
 * write second, so listeners do not wait for the disk, and a failed write does not take the
 * published state back. A size being dragged goes another way: setCustomPanelSizeLive only
 * publishes, and persistCustomPanelSize saves the result.
 */
#include "app/features/preferences/ui_preferences_controller.h"

#include "app/core/kit/async.h"

#include <QPointer>
#include <QTimer>

#include <cmath>
#include <utility>

namespace quillon {

namespace {

namespace keys = preference_keys;

// A stored value read with its type checked: absent, the value, or damaged.
template <typename T>
struct Read {
    std::optional<T> value;
    // True only with an empty value: the key holds something of the wrong type. An absent key and
    // a JSON null leave both members at their defaults.
    bool damaged = false;
};

Read<std::string> readText(const PreferenceStore& store, const char* key) {
    const auto raw = store.getJson(key);
    if (!raw || raw->is_null()) return {};
    if (!raw->is_string()) return {std::nullopt, true};
    return {raw->get<std::string>(), false};
}

Read<double> readNumber(const PreferenceStore& store, const char* key) {
    const auto raw = store.getJson(key);
    if (!raw || raw->is_null()) return {};
    if (!raw->is_number()) return {std::nullopt, true};
    return {raw->get<double>(), false};
}

Read<QStringList> readTextList(const PreferenceStore& store, const char* key) {
    const auto raw = store.getJson(key);
    if (!raw || raw->is_null()) return {};
    // Absence and null are ruled out above, so getting no list here can only mean damage.
    const auto list = store.getStringList(key);
    if (!list) return {std::nullopt, true};
    QStringList items;
    items.reserve(static_cast<qsizetype>(list->size()));
    for (const auto& item : *list) items << toQString(item);
    return {items, false};
}

bool positiveFinite(double value) { return std::isfinite(value) && value > 0; }

// Far past any screen in logical pixels; a size or position beyond it was not set by a drag.
constexpr double kMaxLogicalPixels = 100'000;

// The absolute value is taken because positions can be negative, as on a monitor left of the main
// one.
bool onAScreen(double value) { return std::isfinite(value) && std::abs(value) <= kMaxLogicalPixels; }

// Copies the list without id, then has id at the front if asked. From a, b, c and id b,
// insertFirst gives b, a, c; without it the result is a, c. The cut to limit drops entries from
// the end, where the oldest are.
QStringList toolListWith(const QStringList& previous, const QString& id, bool insertFirst,
                         int limit) {
    QStringList next;
    if (insertFirst) next << id;
    for (const auto& item : previous) {
        if (item != id) next << item;
    }
    if (next.size() > limit) next.resize(limit);
    return next;
}

std::vector<std::string> toStdList(const QStringList& items) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(items.size()));
    for (const auto& item : items) out.push_back(toUtf8(item));
    return out;
}

}  // namespace

UiPreferencesController::UiPreferencesController(std::shared_ptr<PreferenceStore> store,
                                                 QObject* parent)
    : QObject(parent),
      _store(store ? std::move(store) : std::make_shared<PreferenceStore>()) {
    // A task of its own on the next turn, so creating the controller never waits for the file.
    QTimer::singleShot(0, this, [this] { runDetached(_load()); });
}

UiPreferencesController::~UiPreferencesController() = default;

// Reads key by key, so a damaged value leaves its field at the default and adds its key to
// ignored, which may be null. An unknown name is not damage: an unrecognised theme becomes system
// and an unrecognised preset comfortable, without a note.
UiPreferences UiPreferencesController::readFrom(const PreferenceStore& store, QStringList* ignored) {
    UiPreferences prefs;
    const auto note = [ignored](const char* key) {
        if (ignored) *ignored << QString::fromLatin1(key);
    };

    if (const auto theme = readText(store, keys::kThemeMode); theme.damaged) {
        note(keys::kThemeMode);
    } else if (theme.value) {
        prefs.themeMode = themeModeFromName(*theme.value);
    }

    // Held to the range the settings offer: a scale from an edited file could size the window
    // at nothing or at more than any screen.
    if (const auto scale = readNumber(store, keys::kUiScale); scale.damaged) {
        note(keys::kUiScale);
    } else if (scale.value) {
        prefs.uiScale = clampUiScale(*scale.value);
    }

    // The shortcut is stored as a string that itself contains JSON, so it is checked as text first
    // and then parsed.
    if (const auto hotkey = readText(store, keys::kHotkey); hotkey.damaged) {
        note(keys::kHotkey);
    } else if (hotkey.value) {
        try {
            const Json parsed = parseJson(*hotkey.value);
            if (!parsed.is_object()) throw JsonTypeError("the shortcut is not an object");
            prefs.hotkey = HotkeyBinding::fromJson(parsed);
        } catch (const std::exception&) {
            note(keys::kHotkey);
            prefs.hotkey = HotkeyBinding::defaultBinding();
        }
    }

    if (const auto preset = readText(store, keys::kPanelSize); preset.damaged) {
        note(keys::kPanelSize);
    } else if (preset.value) {
        prefs.panelSize = PanelSizePreset::fromId(*preset.value);
    }

    const auto width = readNumber(store, keys::kPanelWidth);
    const auto height = readNumber(store, keys::kPanelHeight);
    const auto badSize = [](const Read<double>& read) {
        return read.damaged || (read.value && !(positiveFinite(*read.value) && onAScreen(*read.value)));
    };
    const bool badWidth = badSize(width);
    const bool badHeight = badSize(height);
    if (badWidth) note(keys::kPanelWidth);
    if (badHeight) note(keys::kPanelHeight);
    // A custom size is one pair: half of a damaged pair is no size to keep.
    if (!badWidth && !badHeight) {
        prefs.panelWidth = width.value;
        prefs.panelHeight = height.value;
    }

    // Unlike the size pair, each coordinate stands alone: a bad orbX leaves orbY as stored. Zero
    // and negative values are valid here.
    for (const auto& [key, field] : {std::pair{keys::kOrbX, &UiPreferences::orbX},
                                     std::pair{keys::kOrbY, &UiPreferences::orbY}}) {
        if (const auto read = readNumber(store, key); read.damaged || (read.value && !onAScreen(*read.value))) {
            note(key);
        } else {
            prefs.*field = read.value;
        }
    }

    if (const auto pinned = readTextList(store, keys::kPinnedTools); pinned.damaged) {
        note(keys::kPinnedTools);
    } else if (pinned.value) {
        prefs.pinnedTools = *pinned.value;
    }
    if (const auto recent = readTextList(store, keys::kRecentTools); recent.damaged) {
        note(keys::kRecentTools);
    } else if (recent.value) {
        prefs.recentTools = *recent.value;
    }
    return prefs;
}

QCoro::Task<> UiPreferencesController::_load() {
    // The controller may be destroyed while this coroutine is suspended. The guard and the local
    // store pointer stay valid, and no member is touched between co_await and the check.
    QPointer<UiPreferencesController> self(this);
    auto store = _store;
    co_await store->ready();
    if (!self) co_return;

    QStringList ignored;
    UiPreferences loaded = readFrom(*store, &ignored);
    // Fields the user changed while the file was being read keep the user's value.
    const unsigned kept = _changedBeforeLoad;
    // Example: the user picks dark before the load, while the file says light with scale 1.2; the
    // result is dark at 1.2.
    if (kept & kThemeModeField) loaded.themeMode = _state.themeMode;
    if (kept & kUiScaleField) loaded.uiScale = _state.uiScale;
    if (kept & kPanelSizeField) loaded.panelSize = _state.panelSize;
    // A live drag reaches only _state, not the store, so without this the stored size would
    // replace it.
    if (kept & kCustomSizeField) {
        loaded.panelWidth = _state.panelWidth;
        loaded.panelHeight = _state.panelHeight;
    }
    if (kept & kHotkeyField) loaded.hotkey = _state.hotkey;
    if (kept & kOrbField) {
        loaded.orbX = _state.orbX;
        loaded.orbY = _state.orbY;
    }
    if (kept & kPinnedField) loaded.pinnedTools = _state.pinnedTools;
    if (kept & kRecentField) loaded.recentTools = _state.recentTools;

    _ignoredKeys = ignored;
    // Flag and state are settled before the signal, so a listener that calls a setter in reply
    // works on the loaded values.
    _loaded = true;
    _changedBeforeLoad = 0;
    _state = std::move(loaded);
    Q_EMIT stateChanged(_state);
}

// The bits tell _load which values to keep, so a setter must name each field it changes; with a
// bit left out, the stored value would overwrite an early change.
void UiPreferencesController::_publish(UiPreferences next, unsigned fields) {
    if (!_loaded) _changedBeforeLoad |= fields;
    _state = std::move(next);
    Q_EMIT stateChanged(_state);
}

QCoro::Task<bool> UiPreferencesController::setThemeMode(ThemeMode mode) {
    _publish(_state.copyWith({.themeMode = mode}), kThemeModeField);
    // The local pointer keeps the store alive until the write ends, even if the controller is
    // destroyed meanwhile. The other saving setters do the same.
    auto store = _store;
    auto write = store->setString(keys::kThemeMode, themeModeName(mode));
    co_return co_await std::move(write);
}

QCoro::Task<bool> UiPreferencesController::setUiScale(double value) {
    // Refused before clamping, which would turn NaN into 1.0 and 0 into 0.9. Other values are held
    // to the range: 2.0 is published and stored as 1.3.
    if (std::isnan(value) || value <= 0) co_return false;
    value = clampUiScale(value);
    _publish(_state.copyWith({.uiScale = value}), kUiScaleField);
    auto store = _store;
    auto write = store->setDouble(keys::kUiScale, value);
    co_return co_await std::move(write);
}

QCoro::Task<bool> UiPreferencesController::setPanelSize(PanelSizePreset preset) {
    // The custom size is cleared too, because resolveWorkspaceSize prefers it to the preset, which
    // would then have no effect.
    _publish(_state.copyWith({.panelSize = preset, .clearCustomPanelSize = true}),
             kPanelSizeField | kCustomSizeField);
    auto store = _store;
    auto presetWrite = store->setString(keys::kPanelSize, preset.id());
    const bool presetWritten = co_await std::move(presetWrite);
    auto widthRemoval = store->remove(keys::kPanelWidth);
    const bool widthRemoved = co_await std::move(widthRemoval);
    auto heightRemoval = store->remove(keys::kPanelHeight);
    const bool heightRemoved = co_await std::move(heightRemoval);
    // All three changes are attempted even if an earlier one fails, and one failure makes the
    // result false.
    co_return presetWritten && widthRemoved && heightRemoved;
}

void UiPreferencesController::setCustomPanelSizeLive(QSizeF size) {
    _publish(_state.copyWith({.panelWidth = size.width(), .panelHeight = size.height()}),
             kCustomSizeField);
}

QCoro::Task<bool> UiPreferencesController::persistCustomPanelSize() {
    // Both sides are read before the first write, so a drag that goes on during the writes cannot
    // mix two sizes.
    const auto width = _state.panelWidth;
    const auto height = _state.panelHeight;
    // Nothing to save counts as success, for instance after choosing a preset has cleared the
    // size.
    if (!width || !height) co_return true;
    auto store = _store;
    auto widthWrite = store->setDouble(keys::kPanelWidth, *width);
    const bool widthWritten = co_await std::move(widthWrite);
    auto heightWrite = store->setDouble(keys::kPanelHeight, *height);
    const bool heightWritten = co_await std::move(heightWrite);
    co_return widthWritten && heightWritten;
}

QCoro::Task<bool> UiPreferencesController::setHotkey(HotkeyBinding binding) {
    // Serialised first, because the next statement moves the binding away.
    const std::string text = toJsonText(binding.toJson());
    _publish(_state.copyWith({.hotkey = std::move(binding)}), kHotkeyField);
    auto store = _store;
    auto write = store->setString(keys::kHotkey, text);
    co_return co_await std::move(write);
}

QCoro::Task<bool> UiPreferencesController::setOrbPosition(QPointF position) {
    _publish(_state.copyWith({.orbX = position.x(), .orbY = position.y()}), kOrbField);
    auto store = _store;
    auto xWrite = store->setDouble(keys::kOrbX, position.x());
    const bool xWritten = co_await std::move(xWrite);
    auto yWrite = store->setDouble(keys::kOrbY, position.y());
    const bool yWritten = co_await std::move(yWrite);
    co_return xWritten && yWritten;
}

QCoro::Task<bool> UiPreferencesController::rememberTool(QString id) {
    // Using a tool again moves it to the front without a duplicate; a ninth tool pushes out the
    // oldest.
    const QStringList next = toolListWith(_state.recentTools, id, true, UiPreferences::kMaxRecentTools);
    _publish(_state.copyWith({.recentTools = next}), kRecentField);
    auto store = _store;
    auto write = store->setStringList(keys::kRecentTools, toStdList(next));
    co_return co_await std::move(write);
}

QCoro::Task<bool> UiPreferencesController::pinTool(QString id, bool pin) {
    // Pinning a tool again also moves it to the front, and a thirteenth pin drops the last one.
    // With pin false the id is only removed; if it was not in the list, the state is still
    // published and written.
    const QStringList next = toolListWith(_state.pinnedTools, id, pin, UiPreferences::kMaxPinnedTools);
    _publish(_state.copyWith({.pinnedTools = next}), kPinnedField);
    auto store = _store;
    auto write = store->setStringList(keys::kPinnedTools, toStdList(next));
    co_return co_await std::move(write);
}

}  // namespace quillon
