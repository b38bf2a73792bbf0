// The live feed's worker against a scripted AGWPE server: what it puts on the queue, and how it
// ends.
#include "link/feed_worker.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "decoder/sample_frames.hpp"
#include "fake_agwpe_server.hpp"
#include "fake_peer.hpp"
#include "link_test_helpers.hpp"

namespace talvori::test {
namespace {

using namespace std::chrono_literals;

// Takes everything queued into events until pred holds for them; false after the deadline.
bool drain_until(EventQueue& queue, std::vector<QueuedEvent>& events,
                 const std::function<bool(const std::vector<QueuedEvent>&)>& pred,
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

std::size_t count_kind(const std::vector<QueuedEvent>& events, const std::string& kind) {
    return std::count_if(events.begin(), events.end(),
                         [&](const QueuedEvent& e) { return e.event.kind == kind; });
}

TEST(FeedWorker, QueuesWhatTheClientReportsAndEndsSoonAfterItsStop) {
    FakeAgwpeServer server(hex(FULL_TEST_FRAME), 20ms);
    server.listen();
    auto queue = std::make_shared<EventQueue>();
    auto stop = std::make_shared<StopSignal>();
    const FeedWorker worker =
        FeedWorker::start({"127.0.0.1", server.port(), true, "pt", "s3cret"}, stop, queue);

    std::vector<QueuedEvent> events;
    ASSERT_TRUE(
        drain_until(*queue, events, [](const auto& e) { return count_kind(e, "frame") >= 3; }));
    EXPECT_FALSE(worker.finished());
    const auto stopped_at = Clock::now();
    stop->set();
    ASSERT_TRUE(finished_within(worker, 3s));
    std::printf("[ MEASURED ] worker ended %.3f s after its stop\n",
                seconds_between(stopped_at, Clock::now()));
    while (auto event = queue->try_take()) events.push_back(std::move(*event));

    // Handed over by value, exactly as the client reported them: in the language of the start,
    // with the password of the start, each one in the name of its worker.
    ASSERT_GE(events.size(), 6u);
    for (const QueuedEvent& e : events) EXPECT_EQ(e.worker, worker.id());
    EXPECT_EQ(describe(events[0].event),
              status_line(fmt::format("[*] Conectando ao SoundModem AGWPE em 127.0.0.1:{} ...",
                                      server.port())));
    EXPECT_EQ(describe(events[2].event),
              fmt::format("connected 127.0.0.1:{} AGWPE", server.port()));
    EXPECT_EQ(describe(events[3].event),
              status_line("[AGWPE] Portas de rádio disponíveis: 1;Port1 Fake modem;"));
    const auto* frame = std::get_if<DecodedFrame>(&events[4].event.payload);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->source_label, "AGWPE-RAW:P1");
    EXPECT_EQ(describe(events.back().event), "disconnected");
    EXPECT_EQ(count_kind(events, "disconnected"), 1u);
    EXPECT_EQ(server.state().passwords, std::vector<std::string>{"s3cret"});
    EXPECT_TRUE(server.wait_until([](const auto& s) { return s.open.empty(); }));
}

// Workers that share one queue: every event names the worker that sent it, and no two workers
// share a name, also not one that has ended with one started after it.
TEST(FeedWorker, EveryEventNamesItsOwnWorker) {
    RefusingPort nobody;
    auto queue = std::make_shared<EventQueue>();
    const FeedSettings refused_once{"127.0.0.1", nobody.port(), false, "en", ""};
    std::vector<FeedWorker> workers;
    for (int i = 0; i < 2; ++i)
        workers.push_back(FeedWorker::start(refused_once, std::make_shared<StopSignal>(), queue));
    ASSERT_TRUE(finished_within(workers[0], 5s));
    ASSERT_TRUE(finished_within(workers[1], 5s));
    workers.push_back(FeedWorker::start(refused_once, std::make_shared<StopSignal>(), queue));
    ASSERT_TRUE(finished_within(workers[2], 5s));

    std::map<WorkerId, std::vector<std::string>> sent;
    while (auto e = queue->try_take()) sent[e->worker].push_back(describe(e->event));
    ASSERT_EQ(sent.size(), 3u);
    for (const FeedWorker& worker : workers) {
        SCOPED_TRACE(worker.id());
        // Each refused attempt on its own: connecting, refused, disconnected.
        ASSERT_EQ(sent[worker.id()].size(), 3u);
        EXPECT_EQ(sent[worker.id()].back(), "disconnected");
    }
}

}  // namespace
}  // namespace talvori::test
