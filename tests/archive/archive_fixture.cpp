/*
 * Builds decoded frames for archive tests by encoding a beacon or plain text into an AX.25 UI
 * frame and parsing it back, so tests get frames as the decoder makes them, with the reception
 * time and origin the caller asks for.
 */
#include "archive_fixture.hpp"

#include "tools/beacon_builder.hpp"

namespace talvori::test {

DecodedFrame beacon_frame(std::int64_t ms, std::uint32_t uptime_sec, std::uint16_t battery_mv,
                          std::string source, TimeOrigin origin) {
    tools::BeaconValues v{.beacon_id = 7,
                          .rssi = 85,
                          .cmd_heard = 3,
                          .eps_mask = 5,
                          .bootcount = 12,
                          .battery_mv = battery_mv,
                          .uptime_sec = uptime_sec};
    // Nine samples, timed over the nine seconds before the uptime (uptime 5000 gives 4991 to
    // 4999), with values that differ per sample.
    for (int i = 0; i < 9; ++i)
        v.samples[static_cast<std::size_t>(i)] = {.time_sec = uptime_sec - 9u + i,
                                                  .gss_a = static_cast<std::uint16_t>(1000 + i),
                                                  .ess_x = static_cast<std::uint8_t>(i),
                                                  .illum = {1, 2, static_cast<std::uint8_t>(i)}};
    const Bytes frame = tools::ax25_ui_frame("TL1GS", "TL1", tools::beacon_payload(v));
    DecodedFrame f = parse_talvori_frame(frame, source, RxTime(std::chrono::milliseconds(ms)));
    // The origin returned by the parser is replaced with the one the caller asked for.
    f.time_origin = origin;
    return f;
}

DecodedFrame foreign_frame(std::int64_t ms, std::string source) {
    const std::string text = "hello, not a beacon";
    const Bytes payload(text.begin(), text.end());
    DecodedFrame f = parse_talvori_frame(tools::ax25_ui_frame("APRS", "N0CALL", payload), source,
                                         RxTime(std::chrono::milliseconds(ms)));
    f.time_origin = TimeOrigin::live;
    return f;
}

}  // namespace talvori::test
