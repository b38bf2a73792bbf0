// The live feed's worker against a scripted AGWPE server: what it puts on the queue, and how it
// ends.
#include "link/feed_worker.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <thread>

#include "decoder/sample_frames.hpp"
#include "fake_agwpe_server.hpp"
#include "link_test_helpers.hpp"

namespace talvori::test {
namespace {

using namespace std::chrono_literals;

// Takes everything queued into events until pred holds for them; false after the deadline.
bool drain_until(EventQueue& queue, std::vector<ReceiverEvent>& events,
                 const std::function<bool(const std::vector<ReceiverEvent>&)>& pred,
                 std::chrono::milliseconds deadline = 10s) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        while (auto event = queue.try_take()) events.push_back(std::move(*event));
        if (pred(events)) return true;
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
}

bool finished_within(const FeedWorker& worker, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    while (!worker.finished()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::size_t count_kind(const std::vector<ReceiverEvent>& events, const std::string& kind) {
    return std::count_if(events.begin(), events.end(),
                         [&](const ReceiverEvent& e) { return e.kind == kind; });
}

TEST(FeedWorker, QueuesWhatTheClientReportsAndEndsSoonAfterItsStop) {
    FakeAgwpeServer server(hex(FULL_TEST_FRAME), 20ms);
    server.listen();
    auto queue = std::make_shared<EventQueue>();
    auto stop = std::make_shared<StopSignal>();
    const FeedWorker worker =
        FeedWorker::start({"127.0.0.1", server.port(), true, "pt", "s3cret"}, stop, queue);

    std::vector<ReceiverEvent> events;
    ASSERT_TRUE(
        drain_until(*queue, events, [](const auto& e) { return count_kind(e, "frame") >= 3; }));
    EXPECT_FALSE(worker.finished());
    const auto stopped_at = Clock::now();
    stop->set();
    ASSERT_TRUE(finished_within(worker, 3s));
    std::printf("[ MEASURED ] worker ended %.3f s after its stop\n",
                seconds_between(stopped_at, Clock::now()));
    ASSERT_TRUE(drain_until(*queue, events, [](const auto& e) { return !e.empty(); }));
    while (auto event = queue->try_take()) events.push_back(std::move(*event));

    // Handed over by value, exactly as the client reported them: in the language of the start,
    // with the password of the start.
    ASSERT_GE(events.size(), 6u);
    EXPECT_EQ(describe(events[0]),
              status_line(fmt::format("[*] Conectando ao SoundModem AGWPE em 127.0.0.1:{} ...",
                                      server.port())));
    EXPECT_EQ(describe(events[2]), fmt::format("connected 127.0.0.1:{} AGWPE", server.port()));
    EXPECT_EQ(describe(events[3]),
              status_line("[AGWPE] Portas de rádio disponíveis: 1;Port1 Fake modem;"));
    const auto* frame = std::get_if<DecodedFrame>(&events[4].payload);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->source_label, "AGWPE-RAW:P1");
    EXPECT_EQ(describe(events.back()), "disconnected");
    EXPECT_EQ(count_kind(events, "disconnected"), 1u);
    EXPECT_EQ(server.state().passwords, std::vector<std::string>{"s3cret"});
    EXPECT_TRUE(server.wait_until([](const auto& s) { return s.open.empty(); }));
}

}  // namespace
}  // namespace talvori::test
