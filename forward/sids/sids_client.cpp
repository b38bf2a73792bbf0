/*
 * Posts one frame to the SatNOGS DB and turns the HTTP answer into what the outbox entry should
 * become. send encodes the fields with sids_fields and form_encode, posts them through the single
 * HttpConnection, and passes the response to classify_sids_answer. stop reaches that connection
 * from any thread.
 */
#include "sids_client.hpp"

#include <fmt/format.h>

namespace talvori {
namespace {

constexpr long HTTP_CREATED = 201;
constexpr long HTTP_REQUEST_TIMEOUT = 408;
constexpr long HTTP_TOO_MANY_REQUESTS = 429;

// 408, 429 and every status from 500 up mean try again later; a 404, for example, falls through to
// refused.
bool temporary_status(long status) {
    return status == HTTP_REQUEST_TIMEOUT || status == HTTP_TOO_MANY_REQUESTS || status >= 500;
}

// The most of a body that a reason repeats: one line of a terminal.
constexpr std::size_t REASON_BODY_LIMIT = 200;

// "HTTP 400: <body>", the body's start on one line.
std::string status_reason(const HttpResponse& response) {
    // A 250-byte body gives its first 200 bytes, line breaks turned into spaces, followed by
    // "...".
    std::string body = response.body.substr(0, REASON_BODY_LIMIT);
    for (char& c : body) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    if (response.body.size() > REASON_BODY_LIMIT) body += "...";
    return body.empty() ? fmt::format("HTTP {}", response.status)
                        : fmt::format("HTTP {}: {}", response.status, body);
}

}  // namespace

SidsOutcome classify_sids_answer(const HttpResponse& response) {
    using Kind = SidsOutcome::Kind;
    // Tested before the status, because a stopped response also carries status 0.
    if (response.stopped) return {.kind = Kind::stopped};
    // Status 0 without a stop means no answer came, and curl's error text becomes the reason.
    if (response.status == 0) return {.kind = Kind::temporary, .reason = response.error};
    if (response.status == HTTP_CREATED) return {.kind = Kind::accepted};
    if (temporary_status(response.status)) {
        return {.kind = Kind::temporary,
                .reason = status_reason(response),
                .retry_after = response.retry_after};
    }
    return {.kind = Kind::refused, .reason = status_reason(response)};
}

SidsClient::SidsClient(std::string url, SidsStation station, HttpTimeouts timeouts)
    : url_(std::move(url)),
      station_(std::move(station)),
      http_(timeouts, fmt::format("talvori1_decoder/{}", program_version())) {}

// Every frame goes to the same url_ and the same station_ fields; only the time and the raw bytes
// change.
SidsOutcome SidsClient::send(std::int64_t received_ms, ByteView raw) {
    return classify_sids_answer(
        http_.post_form(url_, form_encode(sids_fields(station_, received_ms, raw))));
}

}  // namespace talvori
