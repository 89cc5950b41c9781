// The named sample views of the screenshot tool: each builds one view (or a small gallery of
// views) with sample state inside a panel-sized frame, as the panels will show it.
//
// UI thread only; every view is built afresh for each theme.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace quillon::screenshot {

struct SampleView {
    QString name;
    QString description;
    // Builds the view into `panel` (already themed and of the panel's width); the panel's height
    // follows the content unless `height` is set.
    std::function<void(QWidget* panel)> build;
    // The panel's size at UI scale 1.0; at other scales it is drawn that many times larger, as
    // the application sizes its panels.
    int width = 360;
    int height = 0;
};

// Every sample, the foundation's first, then each area's in the order of their file names.
std::vector<SampleView> sampleViews();

// Each area keeps its samples in a file of its own under tools/screenshot/samples/ and adds them
// with one static registrar, so areas never edit a shared list:
//   const SampleRegistrar registrar("writing", {{"writing-preview", "...", build}});
struct SampleRegistrar {
    SampleRegistrar(const char* area, std::vector<SampleView> views);
};

}  // namespace quillon::screenshot
