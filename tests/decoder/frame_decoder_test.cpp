/*
 * Checks parse_talvori_frame and parse_talvori_telemetry_dict. It covers rejection of short input,
 * naming the framing by where the first signature lies, the payload length thresholds for header
 * and samples, field byte order, mode and RSSI texts, a built-in vector, reception times and
 * message language. payload_with_area builds each payload from one fixed signature and header plus
 * a chosen number of sample bytes, so a payload is 19 bytes plus its area. A pseudo-random sweep
 * checks that decoding never throws, and a reused record must equal a fresh decode.
 */
#include "frame_decoder.hpp"

#include <gtest/gtest.h>

#include "builtin_frames.hpp"
#include "test_support.hpp"

namespace talvori {
namespace {

using test::ascii;
using test::concat;
using test::hex;

// Signature + a header whose fields are all distinct, + `area` sample bytes of value 0x11.
Bytes payload_with_area(std::size_t area) {
    return concat(
        {ascii("TL1.0"), hex("07 02 55 01 02 FF 00 03 1F 28 00 00 44 89"), Bytes(area, 0x11)});
}

// total_length is the length after unwrapping: an envelope C0 00 … C0 around nothing gives 0,
// around one byte gives 1, while three bare delimiters stay three bytes.
TEST(ParseFrame, RejectsFramesShorterThanFiveBytes) {
    struct Case {
        Bytes input;
        std::size_t total_length;
    };
    for (const auto& c : {Case{{}, 0}, Case{hex("01 02 03 04"), 4}, Case{hex("C0 00 C0"), 0},
                          Case{hex("C0 00 85 C0"), 1}, Case{hex("C0 C0 C0"), 3}}) {
        const DecodedFrame r = parse_talvori_frame(c.input, "T", test::golden_time());
        EXPECT_FALSE(r.is_valid);
        EXPECT_FALSE(r.is_telemetry);
        EXPECT_FALSE(r.telemetry);
        EXPECT_EQ(r.total_length, c.total_length);
        EXPECT_EQ(r.framing_info, "Unknown");
        EXPECT_EQ(r.error_msg, "Frame rejected: length less than 5 bytes after KISS unwrap.");
        EXPECT_EQ(r.formatted_log,
                  "[2026-09-06 14:03:22 UTC] [-] Frame rejected: length less than 5 bytes after "
                  "KISS unwrap.");
    }
}

TEST(ParseFrame, RejectionMessageIsPortugueseForEveryOtherLanguage) {
    // The first test gets English from the default argument; any other language, the empty one
    // included, gets Portuguese.
    for (const char* lang : {"pt", "de", ""}) {
        EXPECT_EQ(parse_talvori_frame({}, "T", std::nullopt, lang).error_msg,
                  "Frame rejeitado: comprimento menor que 5 bytes após desempacotamento KISS.");
    }
}

TEST(ParseFrame, FramesWithoutSignatureAreOtherData) {
    // Inputs of at least five bytes without the signature are valid, not telemetry, and keep their
    // bytes unchanged in raw_bytes.
    for (const Bytes& in : {ascii("HELLO"), hex("C0 C0 C0 C0 C0")}) {
        const DecodedFrame r = parse_talvori_frame(in);
        EXPECT_TRUE(r.is_valid);
        EXPECT_FALSE(r.is_telemetry);
        EXPECT_EQ(r.framing_info, "Non-telemetry data");
        EXPECT_EQ(r.raw_bytes, in);
    }
}

// The cases are prefixes of one AX.25 header. Up to 13 bytes they are shown as custom framing,
// with the last byte as PID. At 14 bytes, two addresses, AX.25 is named with CTRL and PID of 0.
// Byte 15 supplies the control and byte 16 the PID, and two more bytes change nothing.
TEST(ParseFrame, NamesTheFramingBySignatureOffset) {
    // AX.25 addresses: "CQ    " SSID 0x60 and "QT7KNX" SSID 0x61.
    const Bytes ax25 = hex("86 A2 40 40 40 40 60 A2 A8 6E 96 9C B0 61 03 F0 AA BB");
    struct Case {
        std::size_t offset;
        const char* framing;
    };
    for (const auto& c : {
             Case{0, "Direct / No header (TL1.0 @ byte 0)"},
             Case{1, "Custom framing (1B): 86 [PID=0x86]"},
             Case{13, "Custom framing (13B): 86 A2 40 40 40 40 60 A2 A8 6E 96 9C B0 [PID=0xB0]"},
             Case{14, "AX.25 (SRC=QT7KNX DST=CQ CTRL=0x00 PID=0x00)"},
             Case{15, "AX.25 (SRC=QT7KNX DST=CQ CTRL=0x03 PID=0x00)"},
             Case{16, "AX.25 (SRC=QT7KNX DST=CQ CTRL=0x03 PID=0xF0)"},
             Case{18, "AX.25 (SRC=QT7KNX DST=CQ CTRL=0x03 PID=0xF0)"},
         }) {
        const Bytes frame =
            concat({Bytes(ax25.begin(), ax25.begin() + c.offset), payload_with_area(180)});
        const DecodedFrame r = parse_talvori_frame(frame);
        EXPECT_TRUE(r.is_telemetry);
        EXPECT_EQ(r.framing_info, c.framing) << "offset " << c.offset;
    }
}

TEST(ParseFrame, CallsignsKeepInnerControlCharactersAndStripOuterSpace) {
    // Destination bytes give "\x1fA\tB " ; source "\x01ZZZZZ".
    const Bytes frame =
        concat({hex("3E 82 12 84 40 40 60 02 B4 B4 B4 B4 B4 61 03 F0"), payload_with_area(0)});
    // The destination loses its leading 0x1F and its trailing space but keeps the inner tab; the
    // source keeps its leading 0x01.
    EXPECT_EQ(parse_talvori_frame(frame).framing_info,
              "AX.25 (SRC=\x01ZZZZZ DST=A\tB CTRL=0x03 PID=0xF0)");
}

TEST(ParseFrame, OnlyTheFirstSignatureCounts) {
    // The first signature sits at offset 2, so the prefix is "xx" and the beacon id 5 is the byte
    // after it. The later "TL1.0" is just payload.
    const Bytes frame = concat({ascii("xxTL1.0"), hex("05"), Bytes(13, 0), ascii("TL1.0")});
    const DecodedFrame r = parse_talvori_frame(frame);
    EXPECT_EQ(r.framing_info, "Custom framing (2B): 78 78 [PID=0x78]");
    ASSERT_TRUE(r.telemetry);
    EXPECT_EQ(r.telemetry->beacon_id, 5);
}

TEST(ParseTelemetry, PayloadThresholds) {
    const Bytes header = payload_with_area(0);
    // Signature plus 13 header bytes is one byte short of a header, giving nullopt. The frame
    // below carries the same 18-byte payload: it counts as telemetry by its signature but holds no
    // beacon.
    EXPECT_FALSE(parse_talvori_telemetry_dict(ByteView(header).first(18)));
    const auto bare = parse_talvori_frame(concat({hex("00"), ascii("TL1.0"), Bytes(13, 1)}));
    EXPECT_TRUE(bare.is_telemetry);
    EXPECT_FALSE(bare.telemetry);

    // Up to 23 bytes the sample area is empty: every sample field reads zero.
    for (std::size_t area : {0, 4}) {
        const auto t = parse_talvori_telemetry_dict(payload_with_area(area));
        ASSERT_TRUE(t);
        ASSERT_EQ(t->samples.size(), 9u);
        for (std::size_t i = 0; i < 9; ++i) {
            // Only the sensor ids 1 to 9 are set, taken from position, because no sample bytes
            // were read.
            EXPECT_EQ(t->samples[i], (SensorSample{static_cast<int>(i + 1)}));
        }
    }
    // 24 bytes: one sample byte (the first sensor id) lies in the area, nothing stored from it.
    const auto t24 = parse_talvori_telemetry_dict(payload_with_area(5));
    EXPECT_EQ(t24->samples[0], (SensorSample{1}));
    // 25 bytes: the low byte of the first gss_a.
    EXPECT_EQ(parse_talvori_telemetry_dict(payload_with_area(6))->samples[0].gss_a, 0x11);
}

// An area of 184 makes 203 bytes: nine full samples and a 4-byte trailer.
TEST(ParseTelemetry, ReadsHeaderBigEndianAndSamplesLittleEndian) {
    const auto t = parse_talvori_telemetry_dict(payload_with_area(184));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->signature, "TL1.0");
    EXPECT_EQ(t->beacon_id, 7);
    EXPECT_EQ(t->mode_str, "LEOP (Deployment)");
    EXPECT_EQ(t->rssi, 0x55);
    // 0x55 is 85, shown negated in dBm.
    EXPECT_EQ(t->rssi_str, "-85 dBm");
    EXPECT_EQ(t->cmd_heard, 0x0102);
    EXPECT_EQ(t->bootcount, 0x0003);
    EXPECT_EQ(t->battery_mv, 7976);
    // The volts are millivolts / 1000, and the hours are uptime seconds / 3600.
    EXPECT_DOUBLE_EQ(t->battery_v, 7.976);
    EXPECT_EQ(t->uptime_sec, 17545u);
    EXPECT_DOUBLE_EQ(t->uptime_hrs, 17545 / 3600.0);
    const SensorSample s9 = t->samples[8];
    EXPECT_EQ(s9.gss_a, 0x1111);
    EXPECT_EQ(s9.time_sec, 0x11111111u);
}

TEST(ParseTelemetry, ModeAndRssiTexts) {
    for (int type : {0, 1, 2, 3, 255}) {
        Bytes p = payload_with_area(0);
        p[6] = static_cast<std::uint8_t>(type);
        p[7] = 0;
        const auto t = parse_talvori_telemetry_dict(p);
        // Only type 2 reads as LEOP; 0, 1, 3 and 255 all read as nominal. An RSSI of 0 has its own
        // text.
        EXPECT_EQ(t->mode_str, type == 2 ? "LEOP (Deployment)" : "DEFAULT (Nominal Orbit)");
        EXPECT_EQ(t->rssi_str, "N/A (0 dBm)");
    }
}

// 19 header bytes plus nine samples of 20 bytes give 199, and time_sec is each sample's last
// field.
TEST(ParseTelemetry, TrailerIsNeverRead) {
    // 203 bytes: nine full samples then a trailer of 0xEE that must not show up.
    Bytes p = concat({payload_with_area(180), hex("EE EE EE EE")});
    const auto t = parse_talvori_telemetry_dict(p);
    EXPECT_EQ(t->samples[8].time_sec, 0x11111111u);
    // 199 bytes (no trailer): the last four bytes are taken as trailer, the ninth time is fill.
    const auto t199 = parse_talvori_telemetry_dict(payload_with_area(180));
    EXPECT_EQ(t199->samples[8].time_sec, 0u);
    EXPECT_EQ(t199->samples[8].ess_x, 0x11);
    // Longer: bytes between the ninth sample and the trailer are not read either.
    const auto tl =
        parse_talvori_telemetry_dict(concat({payload_with_area(190), hex("EE EE EE EE")}));
    EXPECT_EQ(tl->samples[8].time_sec, 0x11111111u);
}

TEST(ParseFrame, BuiltInTestVector) {
    const DecodedFrame r = parse_talvori_frame(hex(FULL_TEST_FRAME), "Official-Test");
    // The vector's exact length and framing pin the unwrapped size and the AX.25 header it
    // carries.
    EXPECT_EQ(r.total_length, 215u);
    EXPECT_EQ(r.framing_info, "AX.25 (SRC=QT7KNX DST=CQ CTRL=0x03 PID=0xF0)");
    ASSERT_TRUE(r.telemetry);
    const BeaconTelemetry& t = *r.telemetry;
    EXPECT_EQ(t.beacon_id, 1);
    EXPECT_EQ(t.mode_str, "DEFAULT (Nominal Orbit)");
    EXPECT_EQ(t.bootcount, 512);
    EXPECT_EQ(t.battery_mv, 14880);
    EXPECT_EQ(t.uptime_sec, 269352960u);
    EXPECT_EQ(t.samples[0], (SensorSample{1, 3590, 1024, 850, 210, 45, 120, 84, {255, 240, 180}}));
    EXPECT_EQ(t.samples[7], (SensorSample{8, 3604, 1177, 792, 144, 80, 138, 69, {249, 247, 187}}));
    EXPECT_EQ(t.samples[8], (SensorSample{9, 0, 1198, 783, 134, 85, 140, 67, {248, 248, 188}}));
}

TEST(ParseFrame, ReceptionTimeIsShownInUtcAndLocal) {
    // The shown texts drop the milliseconds, so 999 ms still reads :22. The local text depends on
    // the TZ set for the test run.
    const auto t = test::golden_time() + std::chrono::milliseconds{999};
    const DecodedFrame r = parse_talvori_frame(ascii("HELLO"), "T", t);
    EXPECT_EQ(r.timestamp_utc, "2026-09-06 14:03:22 UTC");
    EXPECT_EQ(r.timestamp_local, "2026-09-06 11:03:22 Local");  // TZ=BRT3
    EXPECT_EQ(r.rx_time, t);
}

TEST(ParseFrame, NeverThrowsOnArbitraryBytes) {
    // A deterministic sweep of lengths and contents around the thresholds.
    std::uint32_t seed = 12345;
    // Lengths run past the 203-byte full payload. An LCG's top byte fills the input, and for
    // lengths over 10 a signature is planted at len % 7 to reach the telemetry parser at varied
    // offsets.
    for (std::size_t len = 0; len < 260; ++len) {
        Bytes b(len);
        for (auto& x : b) x = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
        if (len > 10) std::copy_n("TL1.0", 5, b.begin() + static_cast<long>(len % 7));
        EXPECT_NO_THROW(parse_talvori_frame(b));
    }
}

// One record decoded over again, frame after frame, reads as a fresh one each time: nothing of
// an earlier frame (telemetry, an error, a framing text, longer bytes) stays behind.
TEST(ParseFrame, ARecordDecodedOverAgainReadsAsAFreshOne) {
    const auto t = test::golden_time();
    const Bytes full = hex(FULL_TEST_FRAME);
    const struct {
        Bytes frame;
        std::string_view label, lang;
    } frames[] = {
        {full, "AGWPE-RAW:P0", "en"},
        {hex("C0 00 41 C0"), "KISS-TCP", "pt"},                    // rejected
        {hex(REAL_LEOP_FRAME), "KISS:pass.kss:#1234567", "pt"},    // in a KISS envelope
        {ascii("HELLO WORLD"), "Manual", "en"},                    // no signature
        {concat({ascii("AB"), payload_with_area(2)}), "M", "en"},  // custom framing, short area
        {concat({ascii("XY"), ascii("TL1.0 short")}), "M", "pt"},  // signature, no beacon
        {full, "AGWPE-RAW:P0", "pt"},
        {Bytes{}, "", "en"},
    };
    // A full frame comes before rejected and shorter ones, so stale telemetry, errors or longer
    // bytes would show. Setting time_origin before each call checks that the decode overwrites it
    // too, since the fresh decode never had it set.
    DecodedFrame record;
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        const auto& f = frames[i];
        const auto at = t + std::chrono::seconds(i);
        record.time_origin = TimeOrigin::recorded;
        parse_talvori_frame_into(record, f.frame, f.label, at, f.lang);
        EXPECT_EQ(record, parse_talvori_frame(f.frame, f.label, at, f.lang)) << "frame " << i;
    }
}

}  // namespace
}  // namespace talvori
