// A stand-in application library for the loader's tests. Its entry reports what it was given on
// the channel "test/entry" as [argument count, arguments..., the view's object name] and returns
// the number after "fail:" when the first argument is one, else 0.
#include "engine/core/messenger.h"
#include "engine/core/standard_codec.h"
#include "engine/view/app_entry.h"

#include <QWidget>

#include <string>

extern "C" QUILLON_APP_ENTRY_EXPORT int quillon_app_main(const quillon::engine::QuillonAppContext* context) {
    using namespace quillon::engine;
    EncodableList report{EncodableValue(static_cast<std::int32_t>(context->argumentCount))};
    for (int i = 0; i < context->argumentCount; ++i) {
        report.emplace_back(std::string(context->arguments[i]));
    }
    report.emplace_back(context->view->objectName().toStdString());
    context->messenger->send("test/entry", StandardMessageCodec::encode(EncodableValue(report)));
    if (context->argumentCount > 0) {
        const std::string first = context->arguments[0];
        if (first.rfind("fail:", 0) == 0) {
            return std::stoi(first.substr(5));
        }
    }
    return 0;
}
