// Holds the user's UI preferences and keeps them in the per-user preference store.
//
// Owner: the provider container (uiPreferencesProvider), for the life of the application.
// Thread: UI thread only.
//
// The controller starts with the defaults and loads the stored record in a task of its own on
// the next turn of the event loop, then publishes it once. Every setter publishes the new record
// at once and then writes its keys; the returned task yields whether every write succeeded (the
// in-memory record keeps the change either way, and writes are not retried). A change made
// before the load finished is kept: the loaded record takes the stored values only for the
// fields that were not changed meanwhile, and the change is written like any other.
//
// Loading reads each key on its own: a value of the wrong type, or one no panel or orb can be
// placed with (a custom size that is not positive, a size or orb position past 100,000 logical
// pixels), falls back to that field's default alone and is listed in `ignoredKeys`, so one
// damaged key does not reset every other preference. The scale, loaded or set, is held to the
// settings' range (UiPreferences::kMinUiScale to kMaxUiScale).
#pragma once

#include "app/core/preferences/preference_store.h"
#include "app/features/preferences/ui_preferences.h"

#include <QCoroTask>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QStringList>

#include <memory>

namespace quillon {

namespace preference_keys {
inline constexpr const char* kThemeMode = "qx_themeMode";
inline constexpr const char* kUiScale = "qx_uiScale";
inline constexpr const char* kHotkey = "qx_hotkey";
inline constexpr const char* kPanelSize = "qx_panelSize";
inline constexpr const char* kPanelWidth = "qx_panelWidth";
inline constexpr const char* kPanelHeight = "qx_panelHeight";
inline constexpr const char* kOrbX = "qx_orbX";
inline constexpr const char* kOrbY = "qx_orbY";
inline constexpr const char* kPinnedTools = "qx_pinnedTools";
inline constexpr const char* kRecentTools = "qx_recentTools";
}  // namespace preference_keys

class UiPreferencesController : public QObject {
    Q_OBJECT

public:
    // Without a store the controller opens the one at PreferenceStore::defaultFilePath().
    explicit UiPreferencesController(std::shared_ptr<PreferenceStore> store = nullptr,
                                     QObject* parent = nullptr);
    ~UiPreferencesController() override;

    const UiPreferences& state() const { return _state; }
    bool isLoaded() const { return _loaded; }
    // Keys whose stored values were damaged and ignored by the load.
    QStringList ignoredKeys() const { return _ignoredKeys; }

    // Reads every preference from an opened store; a damaged key gives its field's default and
    // is added to `ignored`.
    static UiPreferences readFrom(const PreferenceStore& store, QStringList* ignored = nullptr);

    QCoro::Task<bool> setThemeMode(ThemeMode mode);
    // A scale that is NaN, zero or negative changes nothing and yields false; any other is held
    // to the settings' range before it is published and stored.
    QCoro::Task<bool> setUiScale(double value);
    // Clears the custom size, in memory and in the store.
    QCoro::Task<bool> setPanelSize(PanelSizePreset preset);
    // Every step of a resize drag: in memory only.
    void setCustomPanelSizeLive(QSizeF size);
    // Writes the custom size when both dimensions are set.
    QCoro::Task<bool> persistCustomPanelSize();
    QCoro::Task<bool> setHotkey(HotkeyBinding binding);
    QCoro::Task<bool> setOrbPosition(QPointF position);
    // Puts the id first among the recent tools (at most kMaxRecentTools).
    QCoro::Task<bool> rememberTool(QString id);
    // Pins the id first, or unpins it (at most kMaxPinnedTools: a new pin drops the oldest).
    QCoro::Task<bool> pinTool(QString id, bool pin);

Q_SIGNALS:
    void stateChanged(const quillon::UiPreferences& state);

private:
    enum Field : unsigned {
        kThemeModeField = 1u << 0,
        kUiScaleField = 1u << 1,
        kPanelSizeField = 1u << 2,
        kCustomSizeField = 1u << 3,
        kHotkeyField = 1u << 4,
        kOrbField = 1u << 5,
        kPinnedField = 1u << 6,
        kRecentField = 1u << 7,
    };

    QCoro::Task<> _load();
    void _publish(UiPreferences next, unsigned fields);

    std::shared_ptr<PreferenceStore> _store;
    UiPreferences _state;
    bool _loaded = false;
    // Fields changed before the load finished; the loaded record leaves them as they are.
    unsigned _changedBeforeLoad = 0;
    QStringList _ignoredKeys;
};

}  // namespace quillon
