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
                queue.put({static_cast<WorkerId>(p), {"status", std::to_string(i)}});
        });
    }
    // The consumer never waits for an event: it takes what is there and tries again.
    std::vector<int> next(PRODUCERS, 0);
    int taken = 0;
    while (taken < PRODUCERS * EVENTS) {
        const std::optional<QueuedEvent> queued = queue.try_take();
        if (!queued) continue;
        const auto p = static_cast<std::size_t>(queued->worker);
        ASSERT_LT(p, next.size());
        ASSERT_EQ(std::get<std::string>(queued->event.payload), std::to_string(next[p]))
            << "out of order";
        ++next[p];
        ++taken;
    }
    for (std::thread& t : producers) t.join();
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(queue.try_take().has_value());
}

}  // namespace
}  // namespace talvori::test
