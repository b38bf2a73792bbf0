// The queue between the link worker and the window, with producers and a consumer on their own
// threads.
#include "link/event_queue.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace talvori::test {
namespace {

TEST(EventQueue, EveryEventArrivesOnceAndEachProducersEventsInTheirOrder) {
    constexpr int PRODUCERS = 4;
    constexpr int EVENTS = 5000;
    EventQueue queue;
    std::vector<std::thread> producers;
    for (int p = 0; p < PRODUCERS; ++p) {
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < EVENTS; ++i)
                queue.put({"status", std::to_string(p) + ":" + std::to_string(i)});
        });
    }
    // The consumer never waits for an event: it takes what is there and tries again.
    std::vector<int> next(PRODUCERS, 0);
    int taken = 0;
    while (taken < PRODUCERS * EVENTS) {
        const std::optional<ReceiverEvent> event = queue.try_take();
        if (!event) continue;
        const std::string& text = std::get<std::string>(event->payload);
        const int p = std::stoi(text.substr(0, text.find(':')));
        ASSERT_EQ(text, std::to_string(p) + ":" + std::to_string(next[p])) << "out of order";
        ++next[p];
        ++taken;
    }
    for (std::thread& t : producers) t.join();
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.try_take().has_value());
}

}  // namespace
}  // namespace talvori::test
