/*
 * These tests cover three things. The shipped limits file names Nominal as active and also defines
 * LEOP. parse_limits reports each bad file as a single line that starts with the file name and a
 * place. A syntax error gives its line and column, and a schema error gives a JSON path.
 * AlarmMonitor::reload keeps the old limits when the new file fails. When the new file loads, it
 * keeps the set chosen earlier in place of the file's active set.
 */
#include "limits.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "alarm_monitor.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

TEST(Limits, TheShippedFileHasNominalActiveAndLeop) {
    const Limits limits = load_limits(DEFAULT_LIMITS);
    EXPECT_EQ(limits.active, "Nominal");
    ASSERT_NE(limits.set_named("LEOP"), nullptr);
    const Limit& battery = *limits.active_set()[ValueId::battery_mv];
    EXPECT_EQ(battery.red_low, 3300);
    EXPECT_TRUE(limits.active_set().stale.has_value());
}

struct BadFile {
    const char* text;
    const char* error;
};

// Each message is checked only up to the length of the expected text, so anything the loader adds
// after it may vary.
TEST(Limits, ABadFileNamesThePlace) {
    const BadFile cases[] = {
        {"{\"sets\": {\n  \"A\": {\n    \"values\": {,}}}}",
         "l.json:3:16: syntax error while parsing"},
        {"[]", "l.json: /: must be an object"},
        {R"({"sets": {}})", "l.json: /sets: must be an object with at least one limit set"},
        {R"({"sets": {"A": {"values": {"battery": {}}}}})",
         "l.json: /sets/A/values/battery: unknown value"},
        {R"({"sets": {"A": {"values": {"battery_mv": {"red_low": "3300"}}}}})",
         "l.json: /sets/A/values/battery_mv/red_low: must be a number"},
        {R"({"sets": {"A": {"values": {"battery_mv": {"red_low": 3600, "yellow_low": 3500}}}}})",
         "l.json: /sets/A/values/battery_mv/yellow_low: must not be below red_low"},
        {R"({"sets": {"A": {"values": {"rssi_dbm": {"persistence": 0}}}}})",
         "l.json: /sets/A/values/rssi_dbm/persistence: must be a whole number from 1 to 1000"},
        {R"({"sets": {"A": {"events": {"stale": {"severity": "orange", "minutes": 3}}}}})",
         "l.json: /sets/A/events/stale/severity: must be \"yellow\" or \"red\""},
        {R"({"sets": {"A": {"events": {"stale": {}}}}})",
         "l.json: /sets/A/events/stale/minutes: is missing"},
        {R"({"active": "B", "sets": {"A": {}}})", "l.json: /active: no limit set named \"B\""},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parse_limits(c.text, "l.json");
            ADD_FAILURE() << "accepted";
        } catch (const LimitsError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.substr(0, std::string(c.error).size()), c.error);
            // Every error has to fit on one line.
            EXPECT_EQ(what.find('\n'), std::string::npos);
        }
    }
}

TEST(Limits, AReloadThatFailsKeepsTheLimitsItHad) {
    test::TempDir dir;
    const auto file = dir.path() / "limits.json";
    const auto write = [&](const char* text) { std::ofstream(file) << text; };
    write(R"({"active": "B", "sets": {"A": {}, "B": {"events": {"reboot": {}}}}})");
    // The monitor gets the file path for later reloads and a clock that always returns the default
    // RxTime.
    AlarmMonitor monitor(load_limits(file), file, [] { return RxTime{}; });
    EXPECT_TRUE(monitor.switch_set("A"));
    // Switching succeeds only for a set that exists; asking for set C fails.
    EXPECT_FALSE(monitor.switch_set("C"));
    write(R"({"sets": {"A": {"values": {"battery_mv": {"red_low": x}}}}})");
    const auto error = monitor.reload();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->rfind(file.string() + ":1:", 0), 0u) << *error;
    EXPECT_EQ(monitor.limits().sets.size(), 2u);
    // This file now marks B as active. The monitor stays on A, which was switched to earlier, and
    // takes A's new definition with its reboot event.
    write(R"({"active": "B", "sets": {"A": {"events": {"reboot": {}}}, "B": {}}})");
    EXPECT_EQ(monitor.reload(), std::nullopt);
    EXPECT_EQ(monitor.active_set().name, "A");  // the set in use stays chosen
    EXPECT_TRUE(monitor.active_set().reboot.has_value());
}

}  // namespace
}  // namespace talvori
