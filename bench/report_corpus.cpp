/*
 * Builds the list of report cases from a fixed-seed generator, so every run yields the same
 * frames, labels, languages and times in the same order. The built-in frames are each paired with
 * every edge time. The reference recording's frames come next, then generated beacons, non-beacon
 * frames and a few hand-written byte strings. Each case takes a label and a language from the same
 * generator stream, so reordering or adding a draw anywhere changes every case after it.
 */
#include "report_corpus.hpp"

#include <fstream>
#include <iterator>
#include <random>

#include "beacon_builder.hpp"
#include "builtin_frames.hpp"
#include "hex.hpp"
#include "kiss.hpp"
#include "recording.hpp"

namespace talvori::bench {
namespace {

using namespace std::chrono;

// Negative offsets land on the day before; for example, -1ms gives the last millisecond of the
// previous day.
RxTime at(sys_days day, milliseconds offset = {}) {
    return RxTime{day} + offset;
}

// Instants around the places where a calendar text changes most.
std::vector<RxTime> edge_times() {
    std::vector<RxTime> out;
    const sys_days days[] = {
        year{1970} / 1 / 1,  year{1969} / 12 / 31, year{1900} / 3 / 1,  year{1900} / 2 / 28,
        year{2000} / 2 / 29, year{2000} / 3 / 1,   year{2024} / 2 / 29, year{2024} / 12 / 31,
        year{2025} / 1 / 1,  year{2026} / 9 / 6,   year{2038} / 1 / 19, year{2100} / 3 / 1,
        year{1600} / 2 / 29, year{9999} / 12 / 31, year{1} / 1 / 1,     year{1914} / 1 / 1,
        year{2026} / 3 / 29, year{2026} / 10 / 25, year{2026} / 3 / 8,  year{2026} / 11 / 1,
    };
    // Offsets probe both sides of second and day boundaries, sub-second fractions before 1970, and
    // the last millisecond of the day.
    const milliseconds offsets[] = {0ms,
                                    1ms,
                                    999ms,
                                    1000ms,
                                    -1ms,
                                    -999ms,
                                    -1000ms,
                                    -1001ms,
                                    hours{1} - 1ms,
                                    hours{1},
                                    hours{3},
                                    hours{3} + 6min + 28s,
                                    hours{23} + 59min + 59s + 999ms,
                                    hours{12}};
    // 20 days times 14 offsets gives 280 instants, followed by 7 fixed ones.
    for (const auto d : days) {
        for (const auto o : offsets) out.push_back(at(d, o));
    }
    out.push_back(RxTime{});
    out.push_back(RxTime{milliseconds{-1}});
    // The last millisecond that still has a four-digit year, followed by the first one past it.
    out.push_back(RxTime{milliseconds{253402300799999LL}});
    out.push_back(RxTime{milliseconds{253402300800000LL}});  // year 10000
    out.push_back(RxTime{milliseconds{-62167219200001LL}});  // the last instant of year -1
    // Instants far outside any of the years above.
    out.push_back(RxTime{milliseconds{4'000'000'000'000'000LL}});
    out.push_back(RxTime{milliseconds{-4'000'000'000'000'000LL}});
    return out;
}

class Random {
  public:
    // Zero yields 0 instead of taking a remainder by zero.
    std::uint64_t operator()(std::uint64_t n) { return n == 0 ? 0 : gen_() % n; }
    bool one_in(std::uint64_t n) { return (*this)(n) == 0; }
    template <class T>
    T pick(std::initializer_list<T> values) {
        return values.begin()[(*this)(values.size())];
    }
    Bytes bytes(std::size_t n) {
        Bytes b(n);
        for (auto& x : b) x = static_cast<std::uint8_t>((*this)(256));
        return b;
    }

  private:
    std::mt19937_64 gen_{20260906};
};

RxTime random_time(Random& r, const std::vector<RxTime>& edges) {
    // One time in three reuses an edge instant; otherwise the time is uniform over the range
    // below.
    if (r.one_in(3)) return edges[r(edges.size())];
    // From 1800 to 2200, to the millisecond.
    return RxTime{
        milliseconds{static_cast<std::int64_t>(r(13'253'932'800'000ULL)) - 5'364'662'400'000LL}};
}

// One value in eight comes from a list around digit-count changes and the maximum, so column
// widths are exercised.
std::uint16_t u16(Random& r) {
    return r.one_in(8)
               ? r.pick<std::uint16_t>({0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 65535})
               : static_cast<std::uint16_t>(r(65536));
}

tools::BeaconValues random_values(Random& r) {
    tools::BeaconValues v;
    v.beacon_id = static_cast<std::uint8_t>(r(256));
    v.beacon_type = r.pick<std::uint8_t>({0, 1, 2, 2, 3, 255});
    v.rssi = r.one_in(4) ? 0 : static_cast<std::uint8_t>(r(256));
    v.cmd_heard = u16(r);
    v.eps_mask = static_cast<std::uint8_t>(r(256));
    v.bootcount = u16(r);
    v.battery_mv = u16(r);
    switch (r(6)) {
        case 0:
            v.uptime_sec =
                r.pick<std::uint32_t>({0, 1, 17, 18, 19, 450, 1350, 2250, 3150, 4294967295u});
            break;
        case 1:
            // Uptimes of 36k+18 seconds are exactly halfway between hundredths of an hour; for
            // example, k=1 gives 54 s, which is 0.015 h, to test the two-decimal rounding of the
            // hours. Neither case overflows 32 bits.
            v.uptime_sec = static_cast<std::uint32_t>(36 * r(119304647) + 18);
            break;  // x.xx5 hours
        case 2:
            // Uptimes of 450k seconds are k/8 hours; for example, 450 s is 0.125 h, an exact
            // binary fraction that also ties at two decimals.
            v.uptime_sec = static_cast<std::uint32_t>(450 * r(9544371));
            break;  // k/8 hours
        default:
            v.uptime_sec = static_cast<std::uint32_t>(r(4294967296ULL));
            break;
    }
    for (std::size_t i = 0; i < v.samples.size(); ++i) {
        SensorSample& s = v.samples[i];
        s.sample_num = static_cast<int>(r.one_in(2) ? i + 1 : r(256));
        // One sample in five is all zeros; its sample number is still drawn.
        const bool zero = r.one_in(5);
        s.time_sec = zero          ? 0
                     : r.one_in(4) ? static_cast<std::uint32_t>(r(4294967296ULL))
                                   : static_cast<std::uint32_t>(r(100000));
        s.gss_a = zero ? 0 : u16(r);
        s.gss_b = zero ? 0 : u16(r);
        s.gss_c = zero ? 0 : u16(r);
        s.gss_d = zero ? 0 : u16(r);
        s.ess_x = static_cast<std::uint8_t>(zero ? 0 : r(256));
        s.ess_y = static_cast<std::uint8_t>(zero ? 0 : r(256));
        for (auto& x : s.illum) x = static_cast<std::uint8_t>(zero ? 0 : r(256));
    }
    return v;
}

std::string random_call(Random& r) {
    static constexpr std::string_view CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789  -\t";
    std::string call;
    for (std::size_t i = 0, n = r(7); i < n; ++i) call.push_back(CHARS[r(CHARS.size())]);
    return call;
}

// A beacon in one of the framings a station may send, now and then cut short or run long.
Bytes random_beacon(Random& r) {
    Bytes payload = tools::beacon_payload(random_values(r));
    // Resizes the payload to anywhere from 5 bytes up to 24 bytes past its length, so it can be
    // cut short or run long.
    if (r.one_in(6)) payload.resize(5 + r(payload.size() + 20));
    Bytes frame;
    // Two framings in five are AX.25 UI frames. The others are a random 14 to 17 byte header, a
    // random 1 to 13 byte header, or no header at all, so the framing text takes its AX.25, custom
    // and direct branches.
    switch (r(5)) {
        case 0:
        case 1:
            frame = tools::ax25_ui_frame(random_call(r), random_call(r), payload);
            break;
        case 2:
            frame = r.bytes(14 + r(4));
            frame.insert(frame.end(), payload.begin(), payload.end());
            break;
        case 3:
            frame = r.bytes(1 + r(13));
            frame.insert(frame.end(), payload.begin(), payload.end());
            break;
        default:
            frame = payload;
            break;
    }
    // Two frames in three are KISS-wrapped, and one in four of those uses a random command byte.
    return r.one_in(3) ? frame
                       : kiss_frame(static_cast<std::uint8_t>(r.one_in(4) ? r(256) : 0), frame);
}

// Frames without a beacon: other stations, noise, damaged envelopes, a few bytes only.
Bytes random_other(Random& r) {
    switch (r(6)) {
        case 0:
            // 0 to 5 bytes, mostly too short to pass the length check.
            return r.bytes(r(6));
        case 1:
            return kiss_frame(0, r.bytes(r(8)));
        case 2: {
            // The two bytes above 0x7F exercise the two-byte output of the text dump.
            const std::string text = "=2332.50S/04652.10W-another station \xE9\xFF";
            return kiss_frame(
                0, tools::ax25_ui_frame("APRS", random_call(r), Bytes(text.begin(), text.end())));
        }
        case 3: {
            Bytes b = r.bytes(r(40));
            // Draws from KISS delimiter and escape bytes, plus a few others, to stress unwrapping
            // and partial signature matches.
            for (auto& x : b) x = r.pick<std::uint8_t>({0xC0, 0xDB, 0xDC, 0xDD, 0x00, 'T', 'L'});
            return b;
        }
        case 4: {
            // An opening FEND with 0 to 299 random bytes, closed by a second FEND only half the
            // time.
            Bytes b{0xC0};
            const Bytes more = r.bytes(r(300));
            b.insert(b.end(), more.begin(), more.end());
            if (r.one_in(2)) b.push_back(0xC0);
            return b;
        }
        default:
            return r.bytes(r(300));
    }
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as empty content.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::vector<ReportCase> report_corpus(const std::string& reference_recording) {
    std::vector<ReportCase> cases;
    Random r;
    const auto edges = edge_times();
    // Labels include an empty one, non-ASCII text and a 100-character one.
    const std::string labels[] = {
        "Manual", "Bench",           "KSS:2026-09-06_qn5rva_portable_talvori-1:#12",
        "",       "Órigem 🛰️", std::string(100, 'L')};
    // Any language other than "en" should print in Portuguese; "xx" checks that fallback.
    const std::string langs[] = {"en", "pt", "xx"};
    auto add = [&](Bytes frame, RxTime t) {
        cases.push_back(
            {std::move(frame), labels[r(std::size(labels))], t, langs[r(std::size(langs))]});
    };

    for (const auto text : {REAL_LEOP_FRAME, FULL_TEST_FRAME}) {
        // Assumes the built-in hex always parses.
        const Bytes frame = *read_hex(text).bytes;
        for (const RxTime t : edges) add(frame, t);
    }
    const Bytes recording = read_file(reference_recording);
    RecordingFrames frames(recording);
    while (const auto f = frames.next()) {
        // The fallback edge time is drawn even when the frame has its own time, so the generator
        // advances the same way for every recorded frame.
        add(Bytes(f->frame.begin(), f->frame.end()), f->rx_time.value_or(edges[r(edges.size())]));
    }
    for (int i = 0; i < 20000; ++i) add(random_beacon(r), random_time(r, edges));
    for (int i = 0; i < 3000; ++i) add(random_other(r), random_time(r, edges));
    // Hand-written cases: empty input, lone and doubled FENDs, an escape byte at the very end,
    // payloads at and below the signature length, and a run mixing valid escapes with an escape
    // before an ordinary byte.
    for (const char* hex :
         {"", "C0", "C0 C0", "C0 00 C0", "C0 00 85", "C0 00 DB", "54 4C 31 2E", "54 4C 31 2E 30",
          "C0 00 54 4C 31 2E 30 C0", "C0 00 DB DC DB DD DB 41 DB C0"}) {
        add(*read_hex(hex).bytes, edges[r(edges.size())]);
    }
    return cases;
}

}  // namespace talvori::bench
