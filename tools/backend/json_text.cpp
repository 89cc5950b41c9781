#include "tools/backend/json_text.h"

namespace quillon::backend {

QByteArray toJsonBytes(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace quillon::backend
