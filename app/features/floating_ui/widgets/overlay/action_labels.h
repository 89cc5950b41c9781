// The verb on a tool workspace's run button and the matching busy text, by tool id: for the
// writing tools, the correspondence tools, the meeting tools and the user's personal tools.
// Ids are compared exactly (letter case included); an id not listed, the empty one included,
// gives the fallback of its table. The busy texts go to OverlayPrimaryAction and
// OverlayBusyBanner, which add the cycling dots.
//
// Stateless functions; any thread.
#pragma once

#include <QString>

namespace quillon {

struct ActionLabels {
    static QString writing(const QString& toolId);
    static QString writingBusy(const QString& toolId);
    static QString email(const QString& toolId);
    static QString emailBusy(const QString& toolId);
    static QString meeting(const QString& toolId);
    static QString meetingBusy(const QString& toolId);
    // The run label the user set for a personal tool, unchanged, when it holds more than white
    // space; otherwise "Run tool".
    static QString personal(const QString& runLabel);
};

}  // namespace quillon
