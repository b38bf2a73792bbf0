#pragma once
// One HTTP connection kept alive between requests (libcurl's multi interface), with time-outs
// always set, certificate checks on, and a stop that ends a running request at once from any
// thread: the wait for the network is a curl_multi_poll that curl_multi_wakeup interrupts.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace talvori {

// The most of a response body that is kept: an answer's reason, never a payload.
inline constexpr std::size_t HTTP_BODY_LIMIT = 64 * 1024;

// A request's time-out from a setting in seconds: a finite number from one millisecond to an
// hour, or fallback_seconds for anything else.
std::chrono::milliseconds request_timeout(double seconds, double fallback_seconds);

struct HttpTimeouts {
    std::chrono::milliseconds connect{10000};
    std::chrono::milliseconds total{30000};
};

struct HttpResponse {
    long status = 0;    // the HTTP status; 0 when no answer came
    std::string body;   // its first HTTP_BODY_LIMIT bytes; the rest is read and dropped
    std::string error;  // why no answer came (refused, timed out, ...), when status is 0
    std::optional<std::chrono::seconds> retry_after;  // "Retry-After", in seconds or a date
    bool stopped = false;                             // the request was ended by stop()
};

class HttpConnection {
  public:
    // Every request's body is sent as content_type (the alarm webhook sends JSON).
    HttpConnection(HttpTimeouts timeouts, const std::string& user_agent,
                   std::string_view content_type = "application/x-www-form-urlencoded");
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // POSTs body, of the connection's content type. Never throws for the network: every
    // failure is in the response. After stop(), returns at once as stopped.
    HttpResponse post_form(const std::string& url, std::string_view body);
    // GETs url, the same way.
    HttpResponse get(const std::string& url);

    // From any thread: ends the running request within milliseconds, and every later one.
    void stop();

  private:
    // Runs the request set up on the easy handle to its end or a stop.
    HttpResponse perform(const std::string& url);

    void* easy_;               // CURL*
    void* multi_;              // CURLM*
    void* headers_ = nullptr;  // curl_slist*
    std::atomic<bool> stop_{false};
};

}  // namespace talvori
