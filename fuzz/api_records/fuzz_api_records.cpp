// The reply readers on arbitrary replies: every record reader either reads the object or fails
// with a type error, and an error reply always becomes an ApiException with a message.
#include "app/core/api/api_exception.h"
#include "app/core/api/reply_text.h"
#include "app/core/api/records/analysis_result.h"
#include "app/core/api/records/app_execution_result.h"
#include "app/core/api/records/assistant_result.h"
#include "app/core/api/records/backend_status.h"
#include "app/core/api/records/document_draft.h"
#include "app/core/api/records/document_file_info.h"
#include "app/core/api/records/document_text_result.h"
#include "app/core/api/records/echo_response.h"
#include "app/core/api/records/health_response.h"
#include "app/core/api/records/presentation_draft.h"
#include "app/core/api/records/presentation_file_info.h"
#include "app/core/api/records/registered_app.h"
#include "app/core/api/records/stored_upload.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Record appears only in the body, so callers must name it. An exception of another type passes
// through and ends the run as a crash.
template <typename Record>
void read(const quillon::Json& object) {
    try {
        (void)Record::fromJson(object);
    } catch (const quillon::JsonTypeError&) {
        // A member of the wrong type: the one failure a reader may have.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Maps the first byte to a status from 400 to 599: byte 0 gives 400, byte 199 gives 599 and
    // byte 200 wraps to 400. The cast keeps bytes from 0x80 up from turning negative where char is
    // signed; empty input has no byte to read and takes 500.
    const int status = size == 0 ? 500 : 400 + static_cast<unsigned char>(text[0]) % 200;
    const quillon::ApiException error = quillon::apiExceptionFromBody(status, text);
    // The abort is what makes the fuzzer record a broken rule; the two calls after it only have to
    // return.
    if (error.message().empty() || error.statusCode() != status) std::abort();
    (void)error.userMessage();
    (void)error.toString();

    quillon::Json value;
    try {
        // Parses the whole input again, including the byte that chose the status.
        value = quillon::parseReplyJson(text);
    } catch (const quillon::JsonFormatError&) {
        return 0;
    }
    if (!value.is_object()) return 0;
    // The readers share one unchanged object, and a type error in one is caught inside read, so
    // the ones after it still run on the same input.
    read<quillon::AppExecutionResult>(value);
    read<quillon::StoredUpload>(value);
    read<quillon::AnalysisResult>(value);
    read<quillon::DocumentTextResult>(value);
    read<quillon::DocumentFileInfo>(value);
    read<quillon::DocumentDraft>(value);
    read<quillon::AssistantResult>(value);
    read<quillon::PresentationFileInfo>(value);
    read<quillon::PresentationDraft>(value);
    read<quillon::RegisteredApp>(value);
    read<quillon::BackendStatus>(value);
    read<quillon::HealthResponse>(value);
    read<quillon::EchoResponse>(value);
    return 0;
}
