/*
 * Reads the argument map of a start call into a CaptureRequest, then derives from it the streams
 * that CaptureSession opens. Both ids are kept whatever the source is; streams() decides which of
 * them are used.
 */
#include "host/logic/audio/capture_request.h"

namespace quillon::host {
namespace {

std::string stringAt(const quillon::engine::EncodableValue& map, const char* key) {
    const auto* value = quillon::engine::findKey(map, key);
    if (!value) return {};
    const auto* text = value->getIf<std::string>();
    return text ? *text : std::string();
}

}  // namespace

CaptureRequest CaptureRequest::fromArguments(const quillon::engine::EncodableValue& arguments) {
    CaptureRequest request;
    if (!arguments.is<quillon::engine::EncodableMap>()) return request;
    const std::string source = stringAt(arguments, "source");
    if (source == "system") {
        request.source = Source::system;
    } else if (source == "both") {
        request.source = Source::both;
    }
    request.inputId = stringAt(arguments, "inputId");
    request.outputId = stringAt(arguments, "outputId");
    return request;
}

std::vector<CaptureRequest::Stream> CaptureRequest::streams() const {
    std::vector<Stream> streams;
    // "both" passes this test and the next: with outputId "b" and inputId "a" the list is {"b",
    // true}, {"a", false}. A stream's place here becomes its source index in the mixer.
    if (source == Source::system || source == Source::both) streams.push_back({outputId, true});
    if (source != Source::system) streams.push_back({inputId, false});
    return streams;
}

}  // namespace quillon::host
