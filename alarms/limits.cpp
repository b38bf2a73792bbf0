/*
 * Parses the JSON limits text into Limits, checking every key and value and throwing LimitsError
 * for the first problem found, with its origin and place. Parsing walks down from the root:
 * parse_limits checks the root and "sets", set_at checks each limit set, and limit_at, event_at
 * and duration_at check their members. Each level hands down a Place extended by the key it
 * descends into, so an error carries a JSON pointer such as /sets/LEOP/values/battery_mv. Syntax
 * errors are reported by line and column instead. load_limits reads the file and hands its bytes
 * to parse_limits.
 */
#include "limits.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "files.hpp"

namespace talvori {
namespace {

using nlohmann::json;

// Where in the file a content error lies: a JSON pointer.
struct Place {
    std::string_view origin;
    std::string pointer;

    // Each step appends "/" and the key, so root / "sets" / "A" gives the pointer /sets/A.
    Place operator/(std::string_view key) const {
        return {origin, pointer + "/" + std::string(key)};
    }
    // An empty pointer, the document root, is printed as "/".
    [[noreturn]] void fail(std::string_view why) const {
        throw LimitsError(fmt::format("{}: {}: {}", origin, pointer.empty() ? "/" : pointer, why));
    }
};

const json& object_at(const json& j, const Place& at) {
    if (!j.is_object()) at.fail("must be an object");
    return j;
}

// Fails on the first key not in the allowed list, so a misspelled key is refused rather than
// ignored.
void only_keys(const json& j, const Place& at, std::initializer_list<std::string_view> keys) {
    for (const auto& [key, value] : j.items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) (at / key).fail("unknown key");
    }
}

double number_at(const json& j, const Place& at) {
    if (!j.is_number()) at.fail("must be a number");
    return j.get<double>();
}

std::optional<double> optional_number(const json& j, std::string_view key, const Place& at) {
    const auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    return number_at(*it, at / key);
}

// The fallback applies only when the key is absent, and it must pass the same test. The negated
// comparison makes 0 and negatives fail.
double positive_number(const json& j, std::string_view key, double fallback, const Place& at) {
    const double v = optional_number(j, key, at).value_or(fallback);
    if (!(v > 0)) (at / key).fail("must be above 0");
    return v;
}

// Compares the JSON value with strings. A value of any other type or spelling reaches fail, which
// throws, so the function never ends without returning.
Severity severity_at(const json& j, const Place& at, Severity fallback) {
    const auto it = j.find("severity");
    if (it == j.end()) return fallback;
    if (*it == "yellow") return Severity::yellow;
    if (*it == "red") return Severity::red;
    (at / "severity").fail(R"(must be "yellow" or "red")");
}

Limit limit_at(const json& j, const Place& at) {
    object_at(j, at);
    only_keys(j, at,
              {"red_low", "yellow_low", "yellow_high", "red_high", "persistence", "deadband"});
    Limit l{.red_low = optional_number(j, "red_low", at),
            .yellow_low = optional_number(j, "yellow_low", at),
            .yellow_high = optional_number(j, "yellow_high", at),
            .red_high = optional_number(j, "red_high", at)};
    // The range is checked on the 64-bit value before get<int>, so an integer outside 1 to 1000 is
    // refused before it is converted.
    if (const auto it = j.find("persistence"); it != j.end()) {
        if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 1000)
            (at / "persistence").fail("must be a whole number from 1 to 1000");
        l.persistence = it->get<int>();
    }
    l.deadband = optional_number(j, "deadband", at).value_or(0);
    if (l.deadband < 0) (at / "deadband").fail("must not be negative");
    // Each limit present must lie inside the next one out.
    const std::pair<const std::optional<double>*, std::string_view> order[] = {
        {&l.red_low, "red_low"},
        {&l.yellow_low, "yellow_low"},
        {&l.yellow_high, "yellow_high"},
        {&l.red_high, "red_high"}};
    // Holds the nearest present limit before the current one, so absent limits are skipped. With
    // only red_low 3300 and yellow_high 3200, yellow_high is compared with red_low and fails.
    // Equal limits pass.
    const std::pair<const std::optional<double>*, std::string_view>* below = nullptr;
    for (const auto& entry : order) {
        if (!*entry.first) continue;
        if (below && **below->first > **entry.first)
            (at / entry.second).fail(fmt::format("must not be below {}", below->second));
        below = &entry;
    }
    return l;
}

EventRule event_at(const json& j, const Place& at) {
    object_at(j, at);
    only_keys(j, at, {"severity"});
    return {.severity = severity_at(j, at, Severity::yellow)};
}

DurationRule duration_at(const json& j, const Place& at, std::string_view unit, double scale) {
    object_at(j, at);
    only_keys(j, at, {"severity", unit});
    const auto it = j.find(unit);
    if (it == j.end()) (at / unit).fail("is missing");
    // The missing unit is reported before severity is read. Severity defaults to red here, and the
    // value is scaled to seconds, so "stale" with 3 minutes becomes 180 seconds.
    return {.severity = severity_at(j, at, Severity::red),
            .seconds = positive_number(j, unit, 0, at) * scale};
}

LimitSet set_at(std::string name, const json& j, const Place& at) {
    object_at(j, at);
    only_keys(j, at, {"values", "events", "rate_cap"});
    LimitSet set{.name = std::move(name)};
    if (const auto values = j.find("values"); values != j.end()) {
        const Place vat = at / "values";
        object_at(*values, vat);
        for (const auto& [key, value] : values->items()) {
            const auto id = value_named(key);
            if (!id) (vat / key).fail("unknown value");
            // Each value's limit goes to the slot of its ValueId. Values not named keep an empty
            // optional, so they are not judged.
            set.limits[static_cast<std::size_t>(*id)] = limit_at(value, vat / key);
        }
    }
    if (const auto events = j.find("events"); events != j.end()) {
        const Place eat = at / "events";
        object_at(*events, eat);
        // The keys are checked first, so the loop below meets only known events.
        only_keys(*events, eat,
                  {"reboot", "eps_mask_change", "beacon_type_change", "battery_trend", "link_down",
                   "stale"});
        for (const auto& [key, value] : events->items()) {
            const Place kat = eat / key;
            if (key == "reboot") set.reboot = event_at(value, kat);
            if (key == "eps_mask_change") set.eps_mask_change = event_at(value, kat);
            if (key == "beacon_type_change") set.beacon_type_change = event_at(value, kat);
            if (key == "link_down") set.link_down = duration_at(value, kat, "seconds", 1);
            if (key == "stale") set.stale = duration_at(value, kat, "minutes", 60);
            // When mv_per_hour or hours is absent, it defaults to 50 or 24.
            if (key == "battery_trend") {
                object_at(value, kat);
                only_keys(value, kat, {"severity", "mv_per_hour", "hours"});
                set.battery_trend =
                    TrendRule{.severity = severity_at(value, kat, Severity::yellow),
                              .mv_per_hour = positive_number(value, "mv_per_hour", 50, kat),
                              .hours = positive_number(value, "hours", 24, kat)};
            }
        }
    }
    if (const auto cap = j.find("rate_cap"); cap != j.end()) {
        const Place cat = at / "rate_cap";
        object_at(*cap, cat);
        only_keys(*cap, cat, {"notifications", "minutes"});
        const auto n = cap->find("notifications");
        // Unlike minutes, notifications has no default. The test runs before get<int>, and 0 is
        // allowed, which RateCap takes as no cap.
        if (n == cap->end() || !n->is_number_integer() || n->get<long long>() < 0)
            (cat / "notifications").fail("must be a whole number, 0 or more");
        set.rate_cap = {.notifications = n->get<int>(),
                        .minutes = positive_number(*cap, "minutes", 10, cat)};
    }
    return set;
}

// The line and column of a byte offset, counted from 1.
std::string line_and_column(std::string_view text, std::size_t byte) {
    // Clamping makes an offset past the end report the end of the text.
    byte = std::min(byte, text.size());
    const std::string_view before = text.substr(0, byte);
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const auto last_newline = before.rfind('\n');
    const auto column = last_newline == std::string_view::npos ? byte : byte - last_newline - 1;
    return fmt::format("{}:{}", line, column + 1);
}

}  // namespace

// normal leaves the switch and reaches the final return, as would any value not listed.
std::string_view severity_name(Severity s) {
    switch (s) {
        case Severity::yellow:
            return "yellow";
        case Severity::red:
            return "red";
        case Severity::normal:
            break;
    }
    return "normal";
}

const LimitSet* Limits::set_named(std::string_view name) const {
    const auto it =
        std::find_if(sets.begin(), sets.end(), [&](const LimitSet& s) { return s.name == name; });
    return it == sets.end() ? nullptr : &*it;
}

Limits parse_limits(std::string_view text, std::string_view origin) {
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        // nlohmann's byte is one past the character it stopped at; its message names the line
        // and column again, which the place says already.
        const std::string what = e.what();
        // Keeps only the reason after the ": " that follows "column " in the library's message.
        // When either is not found, the whole message is used.
        const auto column = what.find("column ");
        const auto reason = column == std::string::npos ? column : what.find(": ", column);
        throw LimitsError(
            fmt::format("{}:{}: {}", origin, line_and_column(text, e.byte == 0 ? 0 : e.byte - 1),
                        reason == std::string::npos ? what : what.substr(reason + 2)));
    }
    const Place root{origin, ""};
    object_at(j, root);
    only_keys(j, root, {"active", "sets"});
    const auto sets = j.find("sets");
    // sets must be a non-empty object, which also guarantees the front() used below when "active"
    // is absent.
    if (sets == j.end() || !sets->is_object() || sets->empty())
        (root / "sets").fail("must be an object with at least one limit set");
    Limits limits;
    // Sets are kept in the order the JSON object yields its keys. For nlohmann::json objects that
    // is sorted key order, so the default active set is the first name alphabetically.
    for (const auto& [name, value] : sets->items())
        limits.sets.push_back(set_at(name, value, root / "sets" / name));
    const auto active = j.find("active");
    if (active == j.end()) {
        limits.active = limits.sets.front().name;
    } else {
        if (!active->is_string()) (root / "active").fail("must be the name of a limit set");
        limits.active = active->get<std::string>();
        // Requiring the named set to exist means active_set() finds it in any Limits returned
        // here.
        if (!limits.set_named(limits.active))
            (root / "active").fail(fmt::format("no limit set named \"{}\"", limits.active));
    }
    return limits;
}

Limits load_limits(const std::filesystem::path& path) {
    ReadOptions options;
    options.regular_only = true;
    const FileRead file = read_file_bytes(path.string(), options);
    // A read failure takes the same "origin: reason" form as a content error.
    if (!file.ok) throw LimitsError(fmt::format("{}: {}", path.string(), file.error));
    // The bytes are viewed as characters in place for parsing, and the path becomes the origin of
    // any error.
    return parse_limits(
        std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()),
        path.string());
}

}  // namespace talvori
