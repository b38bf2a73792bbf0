#include "alarm_webhook.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "poll_until.hpp"
#include "scripted_http_server.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;

AlarmRecord transition(std::string rule, std::int64_t time_ms) {
    return {.time_ms = time_ms, .rule = std::move(rule), .to_state = 1, .severity = 2};
}

// The body names the transition by its id, so that the server can tell them apart.
std::string body_of(const AlarmRecord& r) {
    return R"({"id":)" + std::to_string(r.id) + R"(,"rule":")" + r.rule + R"("})";
}

TEST(AlarmWebhook, NothingLostWhileTheServerFailsNothingSentTwiceAfter2xx) {
    test::TempDir dir;
    const auto archive = dir.path() / "a.sqlite";
    std::atomic<std::int64_t> now{1'800'000'000'000};
    AlarmLog log(archive);
    log.store(std::vector{transition("battery_mv", 1), transition("reboot", 2)}, true, now);
    log.store(std::vector{transition("not_queued", 3)}, false, now);

    // Closed at first (refused), then one 500 before it accepts.
    std::atomic<int> answered{0};
    test::ScriptedHttpServer server(
        [&](const test::SeenRequest&) {
            return test::Reply{.status = answered++ == 0 ? 500 : 200};
        },
        false);
    AlarmWebhook webhook(archive, server.url(), body_of, [&] { return now.load(); },
                         {.connect = 2s, .total = 5s});
    ASSERT_TRUE(webhook.wait_settled(20s));
    EXPECT_EQ(webhook.status().pending, 2);
    EXPECT_FALSE(webhook.status().last_error.empty());

    server.open();
    for (int round = 0; round < 3 && webhook.status().pending != 0; ++round) {
        now += 3'600'000;  // past any back-off
        webhook.wake();
        ASSERT_TRUE(test::poll_until(
            [&] { return webhook.wait_settled(10ms) && server.request_count() > 0; }, 20s));
    }
    EXPECT_EQ(webhook.status().pending, 0);
    EXPECT_EQ(log.webhook_pending(), 0);

    // Later looks at the queue send nothing again.
    now += 3'600'000;
    webhook.wake();
    ASSERT_TRUE(webhook.wait_settled(20s));
    const std::vector<test::SeenRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);  // the first refused with 500, then both accepted in order
    EXPECT_EQ(seen[0].body, R"({"id":1,"rule":"battery_mv"})");
    EXPECT_EQ(seen[1].body, seen[0].body);
    EXPECT_EQ(seen[2].body, R"({"id":2,"rule":"reboot"})");
    EXPECT_EQ(seen[0].headers.at("content-type"), "application/json");
}

}  // namespace
}  // namespace talvori
