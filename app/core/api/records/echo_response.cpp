/*
 * Keeps only the echoed message; the other members are checked for their type and dropped.
 */
#include "app/core/api/records/echo_response.h"

namespace quillon {

EchoResponse EchoResponse::fromJson(const Json& object) {
    EchoResponse r;
    r._message = stringOr(object, "message", "");
    checkBool(object, "echoed");
    for (const char* key : {"client", "server_time", "request_id"}) {
        checkString(object, key);
    }
    return r;
}

}  // namespace quillon
