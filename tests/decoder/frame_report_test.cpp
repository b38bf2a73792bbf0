#include "frame_report.hpp"

#include <gtest/gtest.h>

#include "builtin_frames.hpp"
#include "test_support.hpp"

namespace talvori {
namespace {

using test::hex;
using test::split_lines;

// Rule of 70 '=' characters that opens and closes every full report; the one-line rejection
// message has none.
const std::string SEP(70, '=');

// Decodes the built-in LEOP frame under the origin LEOP-Test at the fixed test time; lang is
// applied at decode time, so formatted_log already comes in that language.
DecodedFrame leop(std::string_view lang = "en") {
    return parse_talvori_frame(hex(REAL_LEOP_FRAME), "LEOP-Test", test::golden_time(), lang);
}

// Whole-report comparison: the expected text is assembled from raw strings and loops rather than
// written out row by row.
TEST(FrameReport, LeopFrameGolden) {
    std::string expected = SEP + R"(
📡 [TELEMETRY RECEPTION] 2026-09-06 14:03:22 UTC (2026-09-06 11:03:22 Local)
   Origin: LEOP-Test  |  Raw Size: 216B  |  Unwrapped: 213B
   Framing: Custom framing (6B): 85 00 85 00 00 CF [PID=0xCF]

📦 [RAW PACKET RECEIVED (HEX)]:
C0 00 85 00 85 00 00 CF 54 4C 31 2E 30 9C 02 00
00 00 00 00 01 1F 28 00 00 44 89 00 00 00 00 00
)";
    // The 216 bytes make 14 hex rows of 16 with 8 in the last: the two rows written above, these
    // 11 zero rows and the 8-byte tail below.
    for (int i = 0; i < 11; ++i) expected += "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n";
    expected += R"(00 00 00 C5 1E 14 9F C0

🛰️ [DECODED TALVORI-1 TELEMETRY]:
   • Signature:           TL1.0
   • Beacon ID:            #156
   • Operating Mode:     LEOP (Deployment)
   • Satellite RX RSSI:  N/A (0 dBm)
   • Telecommands Heard: 0
   • EPS Reboot Count:     1
   • Battery Voltage:    7.976 V (7976 mV)
   • Satellite Uptime:   17545 s (4.87 hours)

🔬 [ATTITUDE SENSORS - 9 SAMPLES (GSS Sun & ESS Earth)]:
   # | Time(s)  | Sun Sensor GSS (a, b, c, d)      | Earth Sensor ESS (x, y, illum)
   --+----------+----------------------------------+-----------------------------
)";
    // Every sample in this frame is zero; the index column holds one digit, 1 to 9.
    for (int i = 1; i <= 9; ++i) {
        expected +=
            "   " + std::to_string(i) +
            " | 0        |    0,    0,    0,    0           | X=  0, Y=  0, Illum=[0, 0, 0]\n";
    }
    expected += SEP;
    const DecodedFrame r = leop();
    EXPECT_EQ(r.formatted_log, expected);
    EXPECT_EQ(split_lines(r.formatted_log).size(), 44u);
    // Rendering again from the decoded fields alone must give exactly the text stored at decode
    // time.
    EXPECT_EQ(format_talvori_log(r, "en"), expected);
}

TEST(FrameReport, PortugueseTexts) {
    const auto lines = split_lines(leop("pt").formatted_log);
    EXPECT_EQ(lines[1],
              "📡 [RECEPÇÃO DE TELEMETRIA] 2026-09-06 14:03:22 UTC (2026-09-06 11:03:22 Local)");
    EXPECT_EQ(lines[2], "   Origem: LEOP-Test  |  Tamanho Bruto: 216B  |  Unwrapped: 213B");
    EXPECT_EQ(lines[5], "📦 [PACOTE BRUTO RECEBIDO (HEX)]:");
    const std::vector<std::string> beacon(lines.begin() + 21, lines.begin() + 34);
    EXPECT_EQ(beacon,
              (std::vector<std::string>{
                  "🛰️ [TELEMETRIA TALVORI-1 DECODIFICADA]:",
                  "   • Assinatura:           TL1.0",
                  "   • Beacon ID:            #156",
                  "   • Modo de Operação:     LEOP (Deployment)",
                  "   • RX RSSI do Satélite:  N/A (0 dBm)",
                  "   • Telecomandos Ouvidos: 0",
                  "   • EPS Reboot Count:     1",
                  "   • Tensão da Bateria:    7.976 V (7976 mV)",
                  "   • Uptime do Satélite:   17545 s (4.87 horas)",
                  "",
                  "🔬 [SENSORES DE ATITUDE - 9 AMOSTRAS (GSS Sun & ESS Earth)]:",
                  "   # | Tempo(s) | Sun Sensor GSS (a, b, c, d)      | Earth Sensor ESS (x, "
                  "y, illum)",
                  "   --+----------+----------------------------------+------------------"
                  "-----------",
              }));
    // Any code other than "en" is Portuguese.
    EXPECT_EQ(format_talvori_log(leop(), "xx"), leop("pt").formatted_log);
}

TEST(FrameReport, TestVectorSampleRows) {
    // No language is passed, and the English lines below show the default; raw and unwrapped sizes
    // are equal, so unwrapping removed nothing from this frame.
    const auto r = parse_talvori_frame(hex(FULL_TEST_FRAME), "Official-Test", test::golden_time());
    const auto lines = split_lines(r.formatted_log);
    ASSERT_EQ(lines.size(), 44u);
    EXPECT_EQ(lines[2], "   Origin: Official-Test  |  Raw Size: 215B  |  Unwrapped: 215B");
    EXPECT_EQ(lines[27], "   • EPS Reboot Count:     512");
    // Millivolts are shown as volts with three decimals: 14880 mV gives 14.880 V.
    EXPECT_EQ(lines[28], "   • Battery Voltage:    14.880 V (14880 mV)");
    // Hours carry two decimals: 269352960 / 3600 = 74820.2667, shown as 74820.27.
    EXPECT_EQ(lines[29], "   • Satellite Uptime:   269352960 s (74820.27 hours)");
    EXPECT_EQ(
        lines[34],
        "   1 | 3590     | 1024,  850,  210,   45           | X=120, Y= 84, Illum=[255, 240, 180]");
    EXPECT_EQ(
        lines[42],
        "   9 | 0        | 1198,  783,  134,   85           | X=140, Y= 67, Illum=[248, 248, 188]");
}

// The Time cell is padded to 8 characters plus a space, and a longer value widens only its own
// row. The GSS cell is padded to 33 characters in all, so the fifth digit of 65535 takes one
// padding space and the ESS column stays in place.
TEST(FrameReport, WideTimeShiftsOnlyItsRow) {
    DecodedFrame r = leop();
    r.telemetry->samples[0].time_sec = 4000000000u;
    r.telemetry->samples[1].gss_a = 65535;
    const auto lines = split_lines(format_talvori_log(r, "en"));
    EXPECT_EQ(
        lines[34],
        "   1 | 4000000000 |    0,    0,    0,    0           | X=  0, Y=  0, Illum=[0, 0, 0]");
    EXPECT_EQ(lines[35],
              "   2 | 0        | 65535,    0,    0,    0          | X=  0, Y=  0, Illum=[0, 0, 0]");
}

TEST(FrameReport, IncompletePayload) {
    // A bare signature plus 10 zero bytes, 15 bytes in all, is too short for a beacon.
    const Bytes frame = test::concat({test::ascii("TL1.0"), Bytes(10, 0)});
    const auto lines =
        split_lines(parse_talvori_frame(frame, "X", test::golden_time()).formatted_log);
    ASSERT_EQ(lines.size(), 10u);  // 9 + one hex line
    EXPECT_EQ(lines[6], "54 4C 31 2E 30 00 00 00 00 00 00 00 00 00 00");
    // In place of the decoded fields the report gives one message after the header and the single
    // hex row.
    EXPECT_EQ(lines[8], "   [-] Incomplete telemetry payload.");
    // A default-constructed time is passed here; only the message line is compared.
    EXPECT_EQ(split_lines(parse_talvori_frame(frame, "X", {}, "pt").formatted_log)[8],
              "   [-] Payload de telemetria incompleto.");
}

TEST(FrameReport, NonTelemetryReport) {
    // A KISS frame of 17 bytes carrying a line feed and a Latin-1 byte.
    const Bytes frame = hex("C0 00 48 49 0A 4A E9 41 41 41 41 41 41 41 41 41 41 41 41 C0");
    // The payload after the FENDs and command byte is shown as text, each byte read as Latin-1
    // (0xE9 becomes é), with the line feed kept as it is, so the TEXT line spans two report lines.
    const DecodedFrame r = parse_talvori_frame(frame, "CLI-Manual", test::golden_time());
    EXPECT_EQ(r.formatted_log,
              SEP +
                  "\n"
                  "📦 [RECEIVED FRAME (NO TL1.0 TELEMETRY)] 2026-09-06 14:03:22 UTC\n"
                  "   Origin: CLI-Manual  |  Size: 17 bytes\n"
                  "\n"
                  "   [RAW HEX]:\n"
                  "C0 00 48 49 0A 4A E9 41 41 41 41 41 41 41 41 41\n"
                  "41 41 41 C0\n"
                  "\n"
                  "   [TEXT]: 'HI\nJéAAAAAAAAAAAA'\n" +
                  SEP);
    const auto pt = split_lines(format_talvori_log(r, "pt"));
    EXPECT_EQ(pt[1], "📦 [FRAME RECEBIDO (SEM TELEMETRIA TL1.0)] 2026-09-06 14:03:22 UTC");
    EXPECT_EQ(pt[2], "   Origem: CLI-Manual  |  Tamanho: 17 bytes");
    EXPECT_EQ(pt[4], "   [HEX BRUTO]:");
    EXPECT_EQ(pt[8], "   [TEXTO]: 'HI");
}

TEST(FrameReport, RejectedLineKeepsTheDecodeLanguage) {
    // Fewer than 5 bytes after unwrapping is rejected with one line fixed in the decode language;
    // format_talvori_log with another language returns it unchanged.
    const DecodedFrame r = parse_talvori_frame(hex("C0 00 85"), "X", test::golden_time(), "pt");
    EXPECT_EQ(format_talvori_log(r, "en"),
              "[2026-09-06 14:03:22 UTC] [-] Frame rejeitado: comprimento menor que 5 bytes após "
              "desempacotamento KISS.");
}

TEST(FrameReport, ValuesAtZero) {
    DecodedFrame r = leop();
    // Zero values still print with their full decimals.
    r.telemetry->battery_mv = 0;
    r.telemetry->battery_v = 0;
    r.telemetry->uptime_sec = 0;
    r.telemetry->uptime_hrs = 0;
    const auto lines = split_lines(format_talvori_log(r, "en"));
    EXPECT_EQ(lines[28], "   • Battery Voltage:    0.000 V (0 mV)");
    EXPECT_EQ(lines[29], "   • Satellite Uptime:   0 s (0.00 hours)");
}

TEST(FrameReport, UptimeHoursRoundLikePrintf) {
    // The binary value of seconds / 3600 rounded to hundredths: exact ties (k/8 hours) go to
    // the even digit, values just off a tie go the way their binary value lies.
    struct Case {
        std::uint32_t seconds;
        double hours;  // as the decoder stores it, or edited by hand
        const char* line;
    };
    for (const auto& c : {
             Case{17, 17 / 3600.0, "   • Satellite Uptime:   17 s (0.00 hours)"},
             Case{18, 18 / 3600.0, "   • Satellite Uptime:   18 s (0.01 hours)"},  // 0.005000…01
             Case{54, 54 / 3600.0, "   • Satellite Uptime:   54 s (0.01 hours)"},  // 0.014999…
             Case{450, 450 / 3600.0, "   • Satellite Uptime:   450 s (0.12 hours)"},     // 0.125
             Case{1350, 1350 / 3600.0, "   • Satellite Uptime:   1350 s (0.38 hours)"},  // 0.375
             Case{2250, 2250 / 3600.0, "   • Satellite Uptime:   2250 s (0.62 hours)"},  // 0.625
             Case{3618, 3618 / 3600.0, "   • Satellite Uptime:   3618 s (1.00 hours)"},  // 1.00499…
             Case{36018, 36018 / 3600.0,
                  "   • Satellite Uptime:   36018 s (10.01 hours)"},  // 10.00500…08
             Case{4294967295u, 4294967295u / 3600.0,
                  "   • Satellite Uptime:   4294967295 s (1193046.47 hours)"},
             Case{0, -0.0, "   • Satellite Uptime:   0 s (-0.00 hours)"},
             Case{0, 1e20, "   • Satellite Uptime:   0 s (100000000000000000000.00 hours)"},
         }) {
        DecodedFrame r = leop();
        r.telemetry->uptime_sec = c.seconds;
        // Both fields are set because the report prints uptime_hrs as stored, not seconds / 3600,
        // which is how -0.0 and 1e20 appear beside 0 s.
        r.telemetry->uptime_hrs = c.hours;
        EXPECT_EQ(split_lines(format_talvori_log(r, "en"))[29], c.line) << c.seconds;
    }
}

TEST(FrameReport, BigFramesAreReportedWhole) {
    // Far bigger than any radio frame: the report does not fit the writer's kept buffer.
    Bytes frame(40000, 0x41);
    // With no leading FEND the frame is reported whole, and the last byte, 0xE9, ends the TEXT
    // line as é.
    frame[39999] = 0xE9;
    const auto lines =
        split_lines(parse_talvori_frame(frame, "X", test::golden_time()).formatted_log);
    // 40000 bytes make 2500 hex rows of 16; the other 8 lines are the two rules, header, origin,
    // blank, RAW HEX label, blank and TEXT line.
    ASSERT_EQ(lines.size(), 2500u + 8);
    EXPECT_EQ(lines[2], "   Origin: X  |  Size: 40000 bytes");
    EXPECT_EQ(lines[5 + 2499], "41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 E9");
    EXPECT_TRUE(lines[5 + 2500 + 1] == "   [TEXT]: '" + std::string(39999, 'A') + "é'");
    EXPECT_EQ(lines.back(), SEP);
}

}  // namespace
}  // namespace talvori
