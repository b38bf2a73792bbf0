/*
 * Turns alarm transitions into the archive's flat AlarmRecord and renders a record either as one
 * operator line or as one JSON object. States and severities are held as ints in the record and
 * turned back into their names here. Times are held as epoch milliseconds and printed as ISO UTC
 * text.
 */
#include "alarm_text.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "time_text.hpp"

namespace talvori {
namespace {

// Printing goes through RxTime so both renderings share one UTC format.
std::string iso(std::int64_t ms) {
    return format_time_iso_utc(RxTime(std::chrono::milliseconds(ms)));
}

// The record holds the enum as an int; it is cast back before it is named.
std::string state_name(int s) {
    return std::string(alarm_state_name(static_cast<AlarmState>(s)));
}

std::string severity_text(int s) {
    return std::string(severity_name(static_cast<Severity>(s)));
}

}  // namespace

// Enums become ints and times become milliseconds, so the record holds only plain values.
AlarmRecord alarm_record(const AlarmTransition& t) {
    return {.time_ms = ms_of(t.time),
            .rule = t.rule,
            .from_state = static_cast<int>(t.from),
            .to_state = static_cast<int>(t.to),
            .severity = static_cast<int>(t.severity),
            .highest = static_cast<int>(t.highest),
            .raised_ms = ms_of(t.raised),
            .value = t.value,
            .worst = t.worst,
            .operator_name = t.operator_name,
            .comment = t.comment,
            .detail = t.detail,
            .notice = t.notice};
}

std::string alarm_line(const AlarmRecord& r) {
    // {:g} prints value and worst in their shortest form, e.g. 3290.0 as 3290.
    std::string line =
        fmt::format("[!] {} {} {}: {} -> {}, value {:g} (worst {:g})", iso(r.time_ms), r.rule,
                    severity_text(r.severity), state_name(r.from_state), state_name(r.to_state),
                    r.value, r.worst);
    // Optional parts are appended only when non-empty, always in the order detail, operator,
    // comment.
    if (!r.detail.empty()) line += " " + r.detail;
    if (!r.operator_name.empty()) line += " by " + r.operator_name;
    if (!r.comment.empty()) line += ": " + r.comment;
    return line;
}

std::string alarm_json(const AlarmRecord& r) {
    // ordered_json keeps the keys in the order written, so every line lists them alike.
    const nlohmann::ordered_json j = {{"time_utc", iso(r.time_ms)},
                                      {"rule", r.rule},
                                      {"from", state_name(r.from_state)},
                                      {"to", state_name(r.to_state)},
                                      {"severity", severity_text(r.severity)},
                                      {"highest", severity_text(r.highest)},
                                      {"raised_utc", iso(r.raised_ms)},
                                      {"value", r.value},
                                      {"worst", r.worst},
                                      {"operator", r.operator_name},
                                      {"comment", r.comment},
                                      {"detail", r.detail},
                                      {"notice", r.notice}};
    // No indentation keeps the object on one line; ASCII escaping is off, and invalid UTF-8 in any
    // text is replaced instead of making dump throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace talvori
