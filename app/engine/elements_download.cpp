/*
 * Turns the tle_url setting into a download of the satellite's elements and folds every outcome
 * into an ElementsDownload: either the saved elements, or one error line that begins with the URL
 * (or with the cache path when writing fails). elements_url fills in the NORAD ID,
 * elements_timeouts and elements_connection prepare the HTTP client, and download_elements checks
 * the reply before handing its body to save_elements.
 */
#include "elements_download.hpp"

#include <fmt/format.h>

#include <system_error>

#include "sids_request.hpp"

namespace talvori {
namespace {

constexpr long HTTP_OK = 200;
// The most of a reply body that a failure repeats: one line of a terminal.
constexpr std::size_t REASON_LIMIT = 120;

// Keeps the first 120 characters, turns line breaks and tabs into spaces, and marks a cut with
// "...": a 200-character body becomes 120 characters followed by "...".
std::string one_line(std::string_view text) {
    std::string line(text.substr(0, REASON_LIMIT));
    for (char& c : line)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    if (text.size() > REASON_LIMIT) line += "...";
    return line;
}

}  // namespace

// The next search starts just after the inserted digits, so they are never scanned again. A URL
// without the field comes back unchanged, even when norad_id is 0.
std::optional<std::string> elements_url(std::string_view tle_url, long long norad_id) {
    std::string url(tle_url);
    for (auto at = url.find(NORAD_ID_FIELD); at != std::string::npos;
         at = url.find(NORAD_ID_FIELD, at)) {
        if (norad_id <= 0) return std::nullopt;
        const std::string digits = std::to_string(norad_id);
        url.replace(at, NORAD_ID_FIELD.size(), digits);
        at += digits.size();
    }
    return url;
}

HttpTimeouts elements_timeouts(const Settings& settings) {
    // A missing or non-numeric tle_timeout reaches request_timeout as 0, which passes it
    // DEFAULT_TLE_TIMEOUT_S as the fallback.
    return {.total = request_timeout(config_number(settings.tle_timeout).value_or(0),
                                     DEFAULT_TLE_TIMEOUT_S)};
}

std::unique_ptr<HttpConnection> elements_connection(HttpTimeouts timeouts) {
    return std::make_unique<HttpConnection>(timeouts,
                                            fmt::format("talvori1_decoder/{}", program_version()));
}

ElementsDownload download_elements(const std::string& url, const ElementsPlace& place,
                                   HttpTimeouts timeouts, RxTime now) {
    return download_elements(*elements_connection(timeouts), url, place, now);
}

ElementsDownload download_elements(HttpConnection& http, const std::string& url,
                                   const ElementsPlace& place, RxTime now) {
    const HttpResponse reply = http.get(url);
    if (reply.stopped) return {.saved = {}, .error = url + ": stopped"};
    // Status 0 means no HTTP answer arrived; reply.error then holds the reason.
    if (reply.status == 0) return {.saved = {}, .error = url + ": " + reply.error};
    if (reply.status != HTTP_OK) {
        const std::string body = one_line(reply.body);
        return {.saved = {},
                .error = fmt::format("{}: HTTP {}{}{}", url, reply.status, body.empty() ? "" : ": ",
                                     body)};
    }
    // A reply cut at the limit may still read as fewer sets: refused whole.
    if (reply.body.size() >= HTTP_BODY_LIMIT)
        return {.saved = {},
                .error = fmt::format("{}: the reply is longer than {} KiB", url,
                                     HTTP_BODY_LIMIT / 1024)};
    try {
        // ElementsError means the body would not parse. system_error comes from writing the cache,
        // so that message names the cache file. Anything else, such as a text with no set of the
        // ID, names the URL.
        return {.saved = save_elements(reply.body, place, now), .error = {}};
    } catch (const orbit::ElementsError& e) {
        return {
            .saved = {},
            .error = fmt::format("{}: the reply holds no elements: {}", url, one_line(e.what()))};
    } catch (const std::system_error& e) {
        return {.saved = {}, .error = fmt::format("{}: {}", place.cache.string(), e.what())};
    } catch (const std::exception& e) {
        return {.saved = {}, .error = fmt::format("{}: {}", url, e.what())};
    }
}

}  // namespace talvori
