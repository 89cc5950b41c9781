// Delivery: how a response travels to the client, apart from what it says.
//
// Routes leave it at the default (everything at once); scripts use it to make the wire behave
// like a slow, stalling or failing backend. The connection that writes the response reads it;
// it is a plain value, copied freely.
#pragma once

#include <QtGlobal>

#include <chrono>
#include <optional>

namespace quillon::backend {

enum class DeliveryFault {
    none,
    // Send the head and `faultAfterBodyBytes` of the body (or nothing at all), then go quiet
    // and keep the connection open until the client gives up.
    stall,
    // Abort the connection with a TCP reset, before the head or after `faultAfterBodyBytes`.
    reset,
};

struct Delivery {
    std::chrono::milliseconds headDelay{0};  // before the status line
    std::chrono::milliseconds bodyDelay{0};  // between the head and the first body byte
    // 0 writes the body in the parts the response holds (one part for a plain body, one per
    // event for a stream); otherwise the body is cut into pieces of this many bytes.
    qsizetype chunkSize = 0;
    std::chrono::milliseconds chunkInterval{0};  // between two pieces
    DeliveryFault fault = DeliveryFault::none;
    // Body bytes written before the fault strikes; absent means before the head.
    std::optional<qsizetype> faultAfterBodyBytes;
    bool closeAfter = false;  // close the connection once this response is written

    // Chainable setters, e.g. Delivery().withHeadDelay(200ms).inPieces(10, 30ms).
    Delivery& withHeadDelay(std::chrono::milliseconds delay) { headDelay = delay; return *this; }
    Delivery& withBodyDelay(std::chrono::milliseconds delay) { bodyDelay = delay; return *this; }
    // Pieces of `size` bytes (0: the response's own parts), `interval` apart.
    Delivery& inPieces(qsizetype size, std::chrono::milliseconds interval) {
        chunkSize = size;
        chunkInterval = interval;
        return *this;
    }
    Delivery& stallBeforeHead() { return fail(DeliveryFault::stall, std::nullopt); }
    Delivery& stallAfter(qsizetype bodyBytes) { return fail(DeliveryFault::stall, bodyBytes); }
    Delivery& resetBeforeHead() { return fail(DeliveryFault::reset, std::nullopt); }
    Delivery& resetAfter(qsizetype bodyBytes) { return fail(DeliveryFault::reset, bodyBytes); }
    Delivery& closing() { closeAfter = true; return *this; }

private:
    Delivery& fail(DeliveryFault kind, std::optional<qsizetype> afterBodyBytes) {
        fault = kind;
        faultAfterBodyBytes = afterBodyBytes;
        return *this;
    }
};

}  // namespace quillon::backend
