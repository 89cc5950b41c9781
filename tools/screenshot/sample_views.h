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
    int width = 360;
    int height = 0;
};

const std::vector<SampleView>& sampleViews();

}  // namespace quillon::screenshot
