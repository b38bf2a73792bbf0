#pragma once
// --update-tle and the window's download button: the elements of the satellite fetched from the
// setting tle_url (CelesTrak's GP query as OMM JSON by default, SatNOGS DB's TLE endpoint as the
// alternative), checked, and made the cache file only when they hold the satellite's set.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "elements_store.hpp"
#include "http_connection.hpp"
#include "settings.hpp"

namespace talvori {

// How long a download may last when the setting tle_timeout holds no number of seconds.
inline constexpr double DEFAULT_TLE_TIMEOUT_S = 30.0;

// Where in tle_url the satellite's NORAD ID goes.
inline constexpr std::string_view NORAD_ID_FIELD = "{norad_id}";

// A download's time-outs: the setting tle_timeout, else DEFAULT_TLE_TIMEOUT_S.
HttpTimeouts elements_timeouts(const Settings& settings);

// The connection a download goes through, with the program's user agent.
std::unique_ptr<HttpConnection> elements_connection(HttpTimeouts timeouts);

// tle_url with every "{norad_id}" replaced by the decimal digits of norad_id; nothing when the
// URL asks for the ID and norad_id is not positive.
std::optional<std::string> elements_url(std::string_view tle_url, long long norad_id);

struct ElementsDownload {
    std::optional<LoadedElements> saved;  // the elements now in the cache
    std::string error;                    // one line when nothing was saved
};

// GETs url and saves the reply through save_elements when it is HTTP 200 and holds the set of
// place.norad_id (the first set when 0). Any failure (no answer, another status, a reply that
// holds no such set, a cache that cannot be written) is the error and leaves the cache as it was.
ElementsDownload download_elements(const std::string& url, const ElementsPlace& place,
                                   HttpTimeouts timeouts, RxTime now);
// The same through http, which another thread may stop (the error then says so).
ElementsDownload download_elements(HttpConnection& http, const std::string& url,
                                   const ElementsPlace& place, RxTime now);

}  // namespace talvori
