// Runs the old and the new report writer over the report corpus in the zone of TZ and checks
// that every record and every report, in both languages, is byte for byte the same. Prints the
// number of cases and a digest of the new texts (the same digest for the same zone before and
// after a change of the writer). Run by hand: TZ=Europe/Lisbon build/bench/check_reports
#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "bench/old_report.hpp"
#include "bench/report_corpus.hpp"
#include "decoder/frame_report.hpp"

namespace {

using namespace talvori;

// FNV-1a over every text of the records.
struct Digest {
    std::uint64_t h = 1469598103934665603ULL;
    void add(std::string_view s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
        h = (h ^ 0xFF) * 1099511628211ULL;
    }
};

std::string describe(const DecodedFrame& r, const std::string& other_lang_log) {
    std::string s = r.timestamp_utc + '|' + r.timestamp_local + '|' + r.source_label + '|' +
                    std::to_string(r.raw_input_bytes.size()) + '|' + std::to_string(r.raw_bytes.size()) +
                    '|' + std::to_string(r.total_length) + '|' + std::to_string(r.is_valid) +
                    std::to_string(r.is_telemetry) + '|' + r.framing_info + '|' + r.error_msg + '|' +
                    std::to_string(r.rx_time.time_since_epoch().count()) + '|';
    s.append(r.raw_input_bytes.begin(), r.raw_input_bytes.end());
    s.append(r.raw_bytes.begin(), r.raw_bytes.end());
    if (const auto& t = r.telemetry) {
        s += '|' + t->signature + '|' + std::to_string(t->beacon_id) + t->mode_str + '|' +
             std::to_string(t->rssi) + t->rssi_str + '|' + std::to_string(t->cmd_heard) + '|' +
             std::to_string(t->bootcount) + '|' + std::to_string(t->battery_mv) + '|' +
             fmt::format("{}|{}|{}", t->battery_v, t->uptime_sec, t->uptime_hrs);
        for (const SensorSample& x : t->samples) {
            s += fmt::format("|{} {} {} {} {} {} {} {} {} {} {}", x.sample_num, x.time_sec, x.gss_a,
                             x.gss_b, x.gss_c, x.gss_d, x.ess_x, x.ess_y, x.illum[0], x.illum[1],
                             x.illum[2]);
        }
    }
    return s + '|' + r.formatted_log + '|' + other_lang_log;
}

}  // namespace

int main() {
    const auto cases = bench::report_corpus(TALVORI_REFERENCE_KSS);
    Digest digest;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const std::string other = c.lang == "en" ? "pt" : "en";
        const DecodedFrame a = old::parse_talvori_frame(c.frame, c.label, c.rx_time, c.lang);
        const DecodedFrame b = parse_talvori_frame(c.frame, c.label, c.rx_time, c.lang);
        const std::string da = describe(a, old::format_talvori_log(a, other));
        const std::string db = describe(b, format_talvori_log(b, other));
        digest.add(db);
        if (da != db && differing++ < 3) {
            std::printf("case %zu differs:\n--- old\n%s\n--- new\n%s\n", i, da.c_str(), db.c_str());
        }
    }
    const char* tz = std::getenv("TZ");
    std::printf("%-22s %zu cases, %zu differ, digest %016llx\n", tz ? tz : "(TZ unset)", cases.size(),
                differing, static_cast<unsigned long long>(digest.h));
    return differing == 0 ? 0 : 1;
}
