// Runs the old and the new report writer over the report corpus in the zone of TZ and checks
// that every record and every report, in both languages, is byte for byte the same, and that the
// old and the new recording extraction find the same frames. Prints the
// number of cases and a digest of the new texts (the same digest for the same zone before and
// after a change of the writer). Run by hand: TZ=Europe/Lisbon build/bench/check_reports
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "frame_report.hpp"
#include "kiss.hpp"
#include "old_decoder.hpp"
#include "report_corpus.hpp"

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
                    std::to_string(r.raw_input_bytes.size()) + '|' +
                    std::to_string(r.raw_bytes.size()) + '|' + std::to_string(r.total_length) +
                    '|' + std::to_string(r.is_valid) + std::to_string(r.is_telemetry) + '|' +
                    r.framing_info + '|' + r.error_msg + '|' +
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

Bytes unescaped_stamp(const Bytes& count) {
    Bytes stamp;
    stamp.reserve(count.size() + 3);
    stamp.push_back(KISS_FEND);
    stamp.push_back(KSS_TIMESTAMP_CMD);
    stamp.insert(stamp.end(), count.begin(), count.end());
    stamp.push_back(KISS_FEND);
    return stamp;
}

bool same_frames(ByteView content) {
    const auto expected = old::extract_kss_frames(content);
    RecordingFrames frames(content);
    for (const RecordedFrame& e : expected) {
        const auto f = frames.next();
        if (!f || f->rx_time != e.rx_time || f->frame.data() != e.frame.data() ||
            f->frame.size() != e.frame.size()) {
            return false;
        }
    }
    return !frames.next();
}

// The old and the new extraction give the same frames: of every case on its own (raw scans
// among them), of the reference recording, and of all cases in one recording with time stamps.
std::size_t extraction_differences(const std::vector<bench::ReportCase>& cases,
                                   const Bytes& reference) {
    std::size_t differing = same_frames(reference) ? 0 : 1;
    Bytes all;
    for (const auto& c : cases) {
        differing += same_frames(c.frame) ? 0 : 1;
        const auto ms = static_cast<std::uint64_t>(c.rx_time.time_since_epoch().count());
        Bytes count(8);
        for (int i = 0; i < 8; ++i)
            count[static_cast<std::size_t>(i)] = (ms >> (56 - 8 * i)) & 0xFF;
        // Now and then a count written without escaping, as some recorders do.
        const Bytes stamp =
            all.size() % 3 == 0 ? unescaped_stamp(count) : kiss_frame(KSS_TIMESTAMP_CMD, count);
        for (const Bytes& f : {stamp, c.frame}) all.insert(all.end(), f.begin(), f.end());
    }
    return differing + (same_frames(all) ? 0 : 1);
}

}  // namespace

int main() {
    const auto cases = bench::report_corpus(TALVORI_REFERENCE_KSS);
    Digest digest;
    std::size_t differing = 0;
    // Every case is also decoded over the record of the case before, as a recording is.
    DecodedFrame reused;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const std::string other = c.lang == "en" ? "pt" : "en";
        const DecodedFrame a = old::parse_talvori_frame(c.frame, c.label, c.rx_time, c.lang);
        const DecodedFrame b = parse_talvori_frame(c.frame, c.label, c.rx_time, c.lang);
        parse_talvori_frame_into(reused, c.frame, c.label, c.rx_time, c.lang);
        const std::string da = describe(a, old::format_talvori_log(a, other));
        const std::string db = describe(b, format_talvori_log(b, other));
        digest.add(db);
        if (da != db && differing++ < 3) {
            std::printf("case %zu differs:\n--- old\n%s\n--- new\n%s\n", i, da.c_str(), db.c_str());
        }
        if (!(reused == b) && differing++ < 3) {
            std::printf("case %zu differs decoded over the record before\n", i);
        }
    }
    std::ifstream in(TALVORI_REFERENCE_KSS, std::ios::binary);
    const std::size_t extraction =
        extraction_differences(cases, Bytes(std::istreambuf_iterator<char>(in), {}));
    if (extraction > 0) std::printf("%zu recordings extract differently\n", extraction);
    const char* tz = std::getenv("TZ");
    std::printf("%-22s %zu cases, %zu differ, digest %016llx\n", tz ? tz : "(TZ unset)",
                cases.size(), differing, static_cast<unsigned long long>(digest.h));
    return differing == 0 && extraction == 0 ? 0 : 1;
}
