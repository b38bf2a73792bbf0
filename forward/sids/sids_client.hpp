#pragma once
// Sends one frame to the SatNOGS DB and says what the answer means for the outbox entry:
//   201               accepted (the body, normally empty, is not looked at)
//   408, 429, 5xx     temporary: try again later (429 and 503 may name the wait in Retry-After)
//   no answer         temporary: refused, unreachable, timed out
//   anything else     refused for good (400 is the database's refusal; its body is the reason)
#include <chrono>
#include <optional>
#include <string>

#include "bytes.hpp"
#include "http_connection.hpp"
#include "sids_request.hpp"

namespace talvori {

struct SidsOutcome {
    enum class Kind { accepted, refused, temporary, stopped };
    Kind kind = Kind::accepted;
    std::string reason{};  // for refused and temporary
    std::optional<std::chrono::seconds> retry_after{};
};

SidsOutcome classify_sids_answer(const HttpResponse& response);

class SidsClient {
  public:
    SidsClient(std::string url, SidsStation station, HttpTimeouts timeouts = {});

    SidsOutcome send(std::int64_t received_ms, ByteView raw);
    // From any thread: ends a running send at once, and every later one.
    void stop() { http_.stop(); }

  private:
    std::string url_;
    SidsStation station_;
    HttpConnection http_;
};

}  // namespace talvori
