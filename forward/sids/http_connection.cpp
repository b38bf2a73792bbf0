/*
 * Wraps one libcurl easy handle, driven through a multi handle so that another thread can cut a
 * request short. The constructor sets the fixed options once: time-outs, certificate checks, http
 * and https only, and the headers. post_form and get change only the method and the body, then
 * perform attaches the easy handle to the multi handle, pumps it with curl_multi_perform and
 * curl_multi_poll until the transfer ends or stop_ is set, and detaches it again. stop sets the
 * atomic flag and wakes the poll, and every later perform returns stopped at once. Requests run
 * one at a time, because both request methods set options on the same easy handle in place.
 */
#include "http_connection.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace talvori {
namespace {

CURL* easy(void* handle) {
    return static_cast<CURL*>(handle);
}
CURLM* multi(void* handle) {
    return static_cast<CURLM*>(handle);
}

// Returns n even when it keeps less, because libcurl aborts a transfer whose callback reports
// fewer bytes. With 65,000 of the 65,536 bytes already kept, a 1,000-byte chunk adds 536 bytes and
// reports 1,000.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* into) {
    auto& body = *static_cast<std::string*>(into);
    const std::size_t n = size * count;
    body.append(data, std::min(n, HTTP_BODY_LIMIT - body.size()));
    return n;
}

// curl_global_init must run once before any handle exists. When it throws, std::call_once leaves
// the flag unset, so the next constructor tries again.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            throw std::runtime_error("libcurl cannot be initialised");
        }
    });
}

// How long one wait for the network may last before the stop flag is looked at again; the
// wakeup normally ends it first.
constexpr int POLL_MS = 1000;

}  // namespace

// 0.5 gives 500 ms, 0.0001 rounds to 0 and is raised to 1 ms, 7200 is lowered to 3,600,000 ms, and
// NaN, infinity or a negative value give fallback_seconds, which is clamped the same way.
std::chrono::milliseconds request_timeout(double seconds, double fallback_seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) seconds = fallback_seconds;
    return std::chrono::milliseconds(
        std::clamp<std::int64_t>(std::llround(seconds * 1000), 1, 3600 * 1000));
}

HttpConnection::HttpConnection(HttpTimeouts timeouts, const std::string& user_agent,
                               std::string_view content_type) {
    init_curl_once();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (easy_ == nullptr || multi_ == nullptr) throw std::runtime_error("libcurl: out of memory");
    CURL* e = easy(easy_);
    // Keeps libcurl from using signals for its time-outs, which a program with other threads
    // needs.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes libcurl check that the certificate names the host, on top of the peer check above.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
    // A URL from the settings reaches a web server, never a local file or another protocol.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_USERAGENT, user_agent.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, append_body);
    // No "Expect: 100-continue" round trip for a body that small.
    headers_ = curl_slist_append(nullptr, "Expect:");
    headers_ = curl_slist_append(static_cast<curl_slist*>(headers_),
                                 ("Content-Type: " + std::string(content_type)).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(headers_));
}

HttpConnection::~HttpConnection() {
    curl_multi_cleanup(multi(multi_));
    curl_easy_cleanup(easy(easy_));
    curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

void HttpConnection::stop() {
    stop_ = true;
    // curl_multi_wakeup is the one call that may be made from another thread while perform sits in
    // curl_multi_poll; it ends that wait at once.
    curl_multi_wakeup(multi(multi_));
}

HttpResponse HttpConnection::post_form(const std::string& url, std::string_view body) {
    CURL* e = easy(easy_);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // The size must be set first: body is a string_view with no terminating nul, and without the
    // size libcurl would measure the data with strlen. The data is copied, so body need not
    // outlive the call.
    curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.data());
    return perform(url);
}

HttpResponse HttpConnection::get(const std::string& url) {
    // Puts the shared handle back to GET after an earlier post_form set it to POST.
    curl_easy_setopt(easy(easy_), CURLOPT_HTTPGET, 1L);
    return perform(url);
}

HttpResponse HttpConnection::perform(const std::string& url) {
    HttpResponse r;
    if (stop_) {
        r.stopped = true;
        return r;
    }
    CURL* e = easy(easy_);
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // The write target is this call's response, so no data from an earlier request can reach it.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &r.body);
    // The connection cache lives in the multi handle: the next request reuses the connection.
    curl_multi_add_handle(multi(multi_), e);
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        curl_multi_perform(multi(multi_), &running);
        if (running == 0) break;
        // Checked both before and after the poll, so a stop that arrives during the poll ends the
        // loop without another round of transfer.
        if (stop_) break;
        curl_multi_poll(multi(multi_), nullptr, 0, POLL_MS, nullptr);
        if (stop_) break;
    }
    int queued = 0;
    bool finished = false;
    // Every queued message is drained, but only the one for this handle's finished transfer sets
    // the result.
    while (CURLMsg* msg = curl_multi_info_read(multi(multi_), &queued)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) {
            result = msg->data.result;
            finished = true;
        }
    }
    curl_multi_remove_handle(multi(multi_), e);
    // No completion message means the loop was left by a stop; removing the handle has abandoned
    // the transfer, so any partial body is dropped.
    if (!finished) {
        r.stopped = true;
        r.body.clear();
        return r;
    }
    if (result != CURLE_OK) {
        r.error = curl_easy_strerror(result);
        r.body.clear();
        return r;
    }
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &r.status);
    curl_off_t retry_after = 0;
    // A Retry-After of 0 counts as absent.
    if (curl_easy_getinfo(e, CURLINFO_RETRY_AFTER, &retry_after) == CURLE_OK && retry_after > 0) {
        r.retry_after = std::chrono::seconds(retry_after);
    }
    return r;
}

}  // namespace talvori
