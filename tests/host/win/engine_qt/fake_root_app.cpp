// A stand-in application library for the Qt engine's tests: its entry does what the
// application's does to the view, one root widget of the default size made a child of the view
// and shown, and nothing else.
#include "engine/view/app_entry.h"

#include <QWidget>

extern "C" QUILLON_APP_ENTRY_EXPORT int quillon_app_main(const quillon::engine::QuillonAppContext* context) {
    auto* root = new QWidget(context->view);
    root->setObjectName(QStringLiteral("root"));
    root->setAttribute(Qt::WA_TranslucentBackground);
    root->show();
    return 0;
}
