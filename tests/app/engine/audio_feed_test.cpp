// A live audio source on the live feed's worker, with a scripted source in place of a sound
// card: its frames stamped with the injected clock, one status line when it fails, the same
// reconnection as a TCP link, and a prompt stop.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "beacon_builder.hpp"
#include "g3ruh_modulator.hpp"
#include "live_feed.hpp"
#include "poll_until.hpp"

namespace talvori::test {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t NOW_MS = 1'788'700'000'000;

Bytes beacon(std::uint16_t bootcount) {
    return tools::ax25_ui_frame("CQ", "TLV1",
                                tools::beacon_payload({.bootcount = bootcount, .uptime_sec = 9}));
}

// What one opening of the source does: hands out its audio, then ends or fails.
struct Attempt {
    std::vector<float> audio;
    bool fails = false;  // with AudioError after its audio; else the source ends there
};

// A source that plays one attempt: blocks of 1,000 samples, then its end or its failure.
class ScriptedSource : public AudioSource {
  public:
    explicit ScriptedSource(Attempt attempt) : attempt_(std::move(attempt)) {}
    double sample_rate() const override { return G3RUH_SAMPLE_RATE; }
    std::size_t read(std::span<float> out) override {
        const std::size_t n =
            std::min({out.size(), std::size_t{1000}, attempt_.audio.size() - at_});
        if (n == 0 && attempt_.fails) throw AudioError("card: the device disappeared");
        std::copy_n(attempt_.audio.begin() + std::ptrdiff_t(at_), n, out.begin());
        at_ += n;
        return n;
    }

  private:
    Attempt attempt_;
    std::size_t at_ = 0;
};

// Opens the attempts in turn; once they are used up, the device is missing.
struct ScriptedCard {
    std::deque<Attempt> attempts;
    std::atomic<int> opened{0};

    AudioSourceFactory factory() {
        return [this]() -> std::unique_ptr<AudioSource> {
            ++opened;
            if (attempts.empty()) throw AudioError("card: no such device");
            Attempt next = std::move(attempts.front());
            attempts.pop_front();
            return std::make_unique<ScriptedSource>(std::move(next));
        };
    }
};

AudioFeedSettings card_settings(ScriptedCard& card, bool auto_reconnect) {
    return {.open = card.factory(),
            .label = "AUDIO:card",
            .auto_reconnect = auto_reconnect,
            .clock = [] { return NOW_MS; },
            .reconnect_pause = 1ms};
}

// Takes events until the worker has ended and none is left; false after the deadline.
bool take_all(LiveFeed& feed, std::vector<ReceiverEvent>& events) {
    return poll_until(
        [&] {
            while (auto e = feed.try_take()) events.push_back(std::move(*e));
            return feed.idle() && feed.pending() == 0;
        },
        10s);
}

std::vector<std::string> lines_of(const std::vector<ReceiverEvent>& events) {
    std::vector<std::string> lines;
    for (const ReceiverEvent& e : events) {
        std::visit(
            Overloaded{[&](const StatusEvent& s) { lines.push_back(s.line); },
                       [&](const ConnectedEvent& c) { lines.push_back("connected " + c.host); },
                       [&](const FrameEvent& f) {
                           lines.push_back("frame " +
                                           std::to_string(f.frame.telemetry
                                                              ? f.frame.telemetry->bootcount
                                                              : -1));
                       },
                       [&](const DisconnectedEvent&) { lines.push_back("disconnected"); }},
            e);
    }
    return lines;
}

TEST(AudioFeed, AFailingSourceIsSaidOnceAndOpenedAgainAfterThePause) {
    ScriptedCard card;
    card.attempts.push_back({modulate_g3ruh({beacon(1)}, {}), true});
    card.attempts.push_back({modulate_g3ruh({beacon(2)}, {}), false});
    LiveFeed feed;
    feed.start(card_settings(card, true));
    std::vector<ReceiverEvent> events;
    ASSERT_TRUE(take_all(feed, events));

    EXPECT_EQ(lines_of(events),
              (std::vector<std::string>{
                  "[*] Opening AUDIO:card ...", "connected AUDIO:card",
                  "[+] Listening to AUDIO:card! Awaiting satellite...", "frame 1",
                  "[-] Audio error: card: the device disappeared", "disconnected",
                  "[*] Opening AUDIO:card again in 0 seconds...", "[*] Opening AUDIO:card ...",
                  "connected AUDIO:card", "[+] Listening to AUDIO:card! Awaiting satellite...",
                  "frame 2", "[*] End of the audio of AUDIO:card.", "disconnected"}));
    EXPECT_EQ(card.opened, 2);
    const DecodedFrame& first = std::get<FrameEvent>(events[3]).frame;
    EXPECT_EQ(first.source_label, "AUDIO:card");
    EXPECT_EQ(first.rx_time, RxTime{std::chrono::milliseconds(NOW_MS)});
    EXPECT_EQ(first.time_origin, TimeOrigin::live);
    ASSERT_TRUE(first.quality);
    EXPECT_GT(first.quality->ebn0_db, 15);
    EXPECT_EQ(first.quality->fixed_bits, 0);
}

TEST(AudioFeed, WithoutReconnectionAFailureOrAMissingDeviceEndsTheWorker) {
    for (const bool missing : {false, true}) {
        SCOPED_TRACE(missing ? "missing" : "failing");
        ScriptedCard card;
        if (!missing) card.attempts.push_back({std::vector<float>(5000), true});
        LiveFeed feed;
        feed.start(card_settings(card, false));
        std::vector<ReceiverEvent> events;
        ASSERT_TRUE(take_all(feed, events));
        const std::vector<std::string> lines = lines_of(events);
        EXPECT_EQ(card.opened, 1);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.back(), "disconnected");
        EXPECT_EQ(lines[lines.size() - 2], missing
                                               ? "[-] Audio error: card: no such device"
                                               : "[-] Audio error: card: the device disappeared");
    }
}

// A sound card hands out silence while the satellite is away: a stop ends the worker between
// two blocks, and the pause before reopening a missing device ends at once too.
TEST(AudioFeed, AStopEndsAListeningOrWaitingWorker) {
    struct Silence : AudioSource {
        double sample_rate() const override { return G3RUH_SAMPLE_RATE; }
        std::size_t read(std::span<float> out) override {
            std::fill(out.begin(), out.end(), 0.0f);
            return out.size();
        }
    };
    for (const bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "waiting to reopen" : "listening");
        std::atomic<int> opened{0};
        AudioFeedSettings settings{.open = [&]() -> std::unique_ptr<AudioSource> {
                                       ++opened;
                                       if (waiting) throw AudioError("card: no such device");
                                       return std::make_unique<Silence>();
                                   },
                                   .label = "AUDIO:card",
                                   .reconnect_pause = 1h};
        LiveFeed feed;
        feed.start(std::move(settings));
        ASSERT_TRUE(poll_until([&] { return opened.load() == 1; }, 10s));
        const auto asked = std::chrono::steady_clock::now();
        feed.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
        EXPECT_TRUE(feed.idle());
    }
}

}  // namespace
}  // namespace talvori::test
