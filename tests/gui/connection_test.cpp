// The header's connect button, the connection badge and the event pump, against scripted AGWPE
// servers on the loopback interface.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <chrono>
#include <thread>

#include "decoder/hex.hpp"
#include "decoder/sample_frames.hpp"
#include "fake_agwpe_server.hpp"
#include "fake_peer.hpp"
#include "feed_fixture.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;
using test::FakeAgwpeServer;
using test::RefusingPort;

const Bytes FRAME = read_hex(FULL_TEST_FRAME).bytes.value();

QString address(int port) {
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// The number of the first line of text from line from on that holds part; -1 when none does.
qsizetype line_at(const QString& text, const QString& part, qsizetype from = 0) {
    const QStringList lines = text.split('\n');
    for (qsizetype i = from; i < lines.size(); ++i)
        if (lines[i].contains(part)) return i;
    return -1;
}

TEST_F(FeedTest, APortEntryThatIsNotANumberStartsNothing) {
    write_settings(8100, true);
    const QByteArray written = saved_text();
    open_window();
    const QString log_before = log_text();
    for (const char* entry :
         {"abc", "", "   ", "81OO", "8100.0", "0x1FA4", "99999999999999999999x"}) {
        SCOPED_TRACE(entry);
        dialogs->messages.clear();
        find<QLineEdit>("entry_port")->setText(entry);
        press();
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].kind, MessageKind::error);
        EXPECT_EQ(dialogs->messages[0].title, "Error");
        EXPECT_EQ(dialogs->messages[0].text, "Invalid port number!");
        EXPECT_FALSE(window->worker_thread.has_value());
        expect_badge(DISCONNECTED);
        expect_button(false);
        EXPECT_EQ(log_text(), log_before);
    }
    EXPECT_EQ(saved_text(), written) << "nothing saved";
}

// Any integer is a port to the window, however large: the client judges the range and says so.
TEST_F(FeedTest, AnIntegerOutsideThePortRangeReachesTheClient) {
    write_settings(8100, false);
    open_window();
    for (const char* entry : {"70000", "-1", "99999999999999999999"}) {
        SCOPED_TRACE(entry);
        dialogs->messages.clear();
        find<QLineEdit>("entry_port")->setText(entry);
        press();
        EXPECT_TRUE(dialogs->messages.empty());
        ASSERT_TRUE(wait_for([&] {
            return last_log_line().endsWith("[-] AGWPE connection error: port must be 0-65535");
        }));
        press();  // the worker ended on its own: this press stops the feed
        ASSERT_TRUE(wait_for([&] { return badge_shows(DISCONNECTED); }));
    }
}

// The server is down at first, comes up, drops the connection and takes it again.
TEST_F(FeedTest, RefusedUntilTheServerComesUpThenReconnectedAfterADrop) {
    FakeAgwpeServer server(FRAME, 100ms);
    write_settings(server.port(), true, "s3cret");
    open_window();
    const QString at = address(server.port());

    press();
    expect_badge(CONNECTING);
    expect_button(true);
    ASSERT_TRUE(wait_for([&] { return badge_shows(RECONNECTING); }));
    expect_button(true);
    EXPECT_FALSE(window->is_connected);
    const QString refused = log_text();
    EXPECT_GE(line_at(refused, "[-] Connection refused at " + at + ". Is SoundModem running?"),
              line_at(refused, "[*] Connecting to SoundModem AGWPE at " + at + " ..."));
    EXPECT_NE(line_at(refused,
                      "[*] Reconnecting to SoundModem in 5 seconds... (click Disconnect "
                      "to cancel)"),
              -1);

    server.listen();
    ASSERT_TRUE(wait_for([&] { return badge_shows(CONNECTED, "en", at); }, 8000));
    expect_button(true);
    EXPECT_TRUE(window->is_connected);
    // The client's lines and the window's own, in this order.
    const QString text = log_text();
    const qsizetype connecting =
        line_at(text, "[*] Connecting to SoundModem AGWPE at " + at + " ...",
                line_at(text, "[-] Connection refused") + 1);
    const qsizetype connected =
        line_at(text, "[+] Connected to SoundModem AGWPE (" + at + ")! Awaiting satellite...");
    const qsizetype success = line_at(text, "] [+] Connected successfully to AGWPE (" + at + ")!");
    ASSERT_NE(connecting, -1) << text.toStdString();
    EXPECT_EQ(connected, connecting + 1) << text.toStdString();
    EXPECT_EQ(success, connected + 1);
    ASSERT_TRUE(wait_for([&] {
        return line_at(log_text(), "[AGWPE] Available radio ports: 1;Port1 Fake modem;") ==
               success + 1;
    }));
    EXPECT_TRUE(QRegularExpression(R"(^\[\d\d:\d\d:\d\d\] \[\+\] Connected successfully)")
                    .match(text.split('\n')[success])
                    .hasMatch());
    EXPECT_EQ(server.state().passwords, std::vector<std::string>{"s3cret"});
    ASSERT_TRUE(wait_for([&] { return window->received_frames_count >= 2; }));

    server.drop_all();
    ASSERT_TRUE(wait_for([&] { return badge_shows(RECONNECTING); }));
    expect_button(true);
    EXPECT_TRUE(window->is_connected) << "a drop keeps the connected state";

    ASSERT_TRUE(wait_for([&] { return badge_shows(CONNECTED, "en", at); }, 8000));
    EXPECT_EQ(log_text().count("Connected successfully to AGWPE"), 2);
    EXPECT_EQ(server.state().accepted, 2);

    press();
    expect_badge(DISCONNECTED);
    expect_button(false);
    EXPECT_FALSE(window->is_connected);
    ASSERT_TRUE(worker_ends());
    EXPECT_TRUE(server.wait_until([](const auto& s) { return s.open.empty(); }));
}

TEST_F(FeedTest, DisconnectWhileTheFirstAttemptConnectsStopsTheFeedAtOnce) {
    RefusingPort nobody;
    write_settings(nobody.port(), true);
    open_window();
    press();
    press();  // before the pump has applied anything of the worker's
    expect_badge(DISCONNECTED);
    expect_button(false);
    ASSERT_TRUE(worker_ends());
    // The worker's last event shows the same look again, without another line.
    expect_badge(DISCONNECTED);
    expect_button(false);
    EXPECT_FALSE(window->is_connected);
    EXPECT_EQ(log_text().count("Disconnected by user."), 1);
}

TEST_F(FeedTest, DisconnectDuringTheWaitStopsTheWorkerAndLanguageChangesFollowTheFeed) {
    RefusingPort nobody;
    write_settings(nobody.port(), true);
    open_window();
    press();
    ASSERT_TRUE(wait_for([&] { return badge_shows(RECONNECTING); }));

    // While the worker waits the feed is on: only the button's caption follows the language.
    window->_apply_language("pt");
    expect_button(true, "pt");
    expect_badge(RECONNECTING, "en");

    const auto pressed_at = std::chrono::steady_clock::now();
    press();
    expect_badge(DISCONNECTED, "pt");
    expect_button(false, "pt");
    ASSERT_TRUE(worker_ends());
    std::printf(
        "[ MEASURED ] worker ended %.3f s after the press\n",
        std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed_at).count());
    const QString text = log_text();
    // Nothing after the window's own line: no further attempt.
    EXPECT_TRUE(last_log_line().endsWith("] [*] Desconectado pelo usuário."));

    window->_apply_language("en");
    expect_badge(DISCONNECTED, "en");
    expect_button(false, "en");
}

TEST_F(FeedTest, ADropWithoutReconnectionEndsTheWorkerAndThePressThenDisconnects) {
    FakeAgwpeServer server({});
    server.listen();
    write_settings(server.port(), false);
    open_window();
    press();
    ASSERT_TRUE(wait_for([&] { return badge_shows(CONNECTED, "en", address(server.port())); }));
    server.drop_all();
    ASSERT_TRUE(worker_ends());
    expect_badge(RECONNECTING);
    expect_button(true);
    EXPECT_TRUE(window->is_connected);
    EXPECT_EQ(log_text().count("Reconnecting"), 0);

    press();
    expect_badge(DISCONNECTED);
    expect_button(false);
    EXPECT_FALSE(window->is_connected);
    EXPECT_TRUE(last_log_line().endsWith("] [*] Disconnected by user."));

    press();  // the feed is off now: this one connects again
    expect_badge(CONNECTING);
    expect_button(true);
    EXPECT_TRUE(wait_for([&] { return server.state().accepted == 2; }));
}

// A worker told to stop may still report: a connect that succeeds after the stop, a frame taken
// just before it, its closing "disconnected". None of it reaches the screen, and the next press
// connects.
TEST_F(FeedTest, LateEventsOfAStoppedWorkerChangeNothing) {
    RefusingPort nobody;
    write_settings(nobody.port(), false);
    open_window();
    press();
    press();
    ASSERT_TRUE(worker_ends());
    const QString log_before = log_text();

    put({"connected", ConnectedInfo{"127.0.0.1", nobody.port(), "AGWPE"}});
    put({"status", std::string("[+] Connected to SoundModem AGWPE")});
    put({"frame", parse_talvori_frame(FRAME, "AGWPE-RAW:P1")});
    put({"disconnected", std::monostate{}});
    ASSERT_TRUE(wait_for([&] { return window->frame_queue->empty(); }));
    expect_badge(DISCONNECTED);
    expect_button(false);
    EXPECT_FALSE(window->is_connected);
    EXPECT_EQ(log_text(), log_before);
    EXPECT_EQ(window->received_frames_count, 0);

    press();  // the feed is off: one press connects
    expect_badge(CONNECTING);
    expect_button(true);
}

// Connect right after Disconnect: the stopped worker waits in its receive for the next frame and
// notices its stop up to a second after the new worker has connected. What it reports then must
// not touch the looks of the new connection.
TEST_F(FeedTest, AQuickReconnectShowsOnlyTheNewConnection) {
    FakeAgwpeServer server(FRAME, 1s);
    server.listen();
    write_settings(server.port(), true);
    open_window();
    const QString at = address(server.port());
    press();
    ASSERT_TRUE(wait_for([&] { return badge_shows(CONNECTED, "en", at); }));
    const FeedWorker stopped = *window->worker_thread;

    press();
    press();  // within microseconds of the Disconnect
    expect_badge(CONNECTING);
    const qsizetype disconnected_at = line_at(log_text(), "Disconnected by user.");
    // The new connection is applied, the stopped worker has ended and the pump has taken
    // everything that it reported.
    ASSERT_TRUE(wait_for([&] {
        return window->is_connected && stopped.finished() && window->frame_queue->empty();
    }));
    expect_badge(CONNECTED, "en", at);
    expect_button(true);
    EXPECT_EQ(server.state().accepted, 2);

    // A frame of the new connection later, nothing has changed.
    const int frames = window->received_frames_count;
    ASSERT_TRUE(wait_for([&] { return window->received_frames_count > frames; }));
    expect_badge(CONNECTED, "en", at);
    expect_button(true);
    EXPECT_TRUE(server.wait_until([](const auto& s) { return s.open == std::set<int>{2}; }));
    const QStringList after_disconnect = log_text().split('\n').mid(disconnected_at + 1);
    EXPECT_EQ(after_disconnect.filter("AGWPE-RAW:P1").size(), 0) << "a frame of the old worker";
    EXPECT_EQ(after_disconnect.filter("Reconnecting").size(), 0);
    EXPECT_EQ(log_text().count("Connected successfully to AGWPE"), 2);
}

// A peer faster than the window: while the pump applies an event, the next one arrives. A run
// takes only what was queued when it started; what arrives meanwhile waits for the next run.
TEST_F(FeedTest, APumpRunTakesOnlyTheEventsQueuedWhenItStarts) {
    write_settings(8100, true);
    open_window();
    ASSERT_NO_FATAL_FAILURE(start_ended_worker());
    int arrived = 0;
    const auto peer =
        QObject::connect(find<QPlainTextEdit>("log_text"), &QPlainTextEdit::textChanged, [&] {
            if (arrived == 100) return;
            ++arrived;
            put({"status", std::string("[*] arrived while applying")});
        });
    put({"status", std::string("[*] queued")});
    put({"status", std::string("[*] queued")});
    window->_process_frame_queue();
    QObject::disconnect(peer);
    EXPECT_EQ(log_text().count("[*] queued"), 2);
    EXPECT_EQ(log_text().count("[*] arrived"), 0);
    ASSERT_GE(arrived, 2);
    EXPECT_EQ(window->frame_queue->size(), static_cast<std::size_t>(arrived));

    ASSERT_TRUE(wait_for([&] { return window->frame_queue->empty(); }));
    EXPECT_EQ(log_text().count("[*] arrived"), arrived);
}

TEST_F(FeedTest, ClosingTheWindowStopsTheFeedWithoutWaitingForTheWorker) {
    FakeAgwpeServer server(FRAME, 1s);
    server.listen();
    write_settings(server.port(), true);
    open_window();
    window->show();
    press();
    ASSERT_TRUE(wait_for([&] { return window->is_connected; }));

    const auto closing = std::chrono::steady_clock::now();
    window->close();
    std::printf("[ MEASURED ] close took %.3f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count());
    EXPECT_TRUE(window->stop_event->is_set());
    // The worker notices at its next stop test, on its own.
    EXPECT_TRUE(server.wait_until([](const auto& s) { return s.open.empty(); }, 3s));
}

TEST_F(FeedTest, AFailingEventIsDroppedWithALineOnStandardOutputAndTheRestFollow) {
    write_settings(8100, true);
    open_window();
    ASSERT_NO_FATAL_FAILURE(start_ended_worker());
    ::testing::internal::CaptureStdout();
    put({"frame", std::string("not a decoded frame")});
    put({"status", std::string("[*] after the failure")});
    put({"unknown kind", std::string("ignored")});
    const bool applied = wait_for([&] { return last_log_line() == "[*] after the failure"; });
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(applied);
    EXPECT_EQ(out.rfind("Erro no processador da fila: ", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_EQ(window->received_frames_count, 0);
    EXPECT_FALSE(log_text().contains("ignored"));
}

// Keeps the settings' save failures off standard output; shows what was kept when the test
// fails meanwhile, its failure messages included.
class SaveFailuresUnseen {
  public:
    SaveFailuresUnseen() { ::testing::internal::CaptureStdout(); }
    ~SaveFailuresUnseen() { end(); }
    void end() {
        if (!capturing_) return;
        capturing_ = false;
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (::testing::Test::HasFailure()) std::fputs(out.c_str(), stdout);
    }

  private:
    bool capturing_ = true;
};

// However fast Connect follows Disconnect, the workers told to stop end and only the last one
// feeds the queue. Some workers are stopped before they have connected; six are stopped while
// connected to a server that sends a frame a second, waiting for their first frame, so that they
// test their stop only a second later, long after the next Connect. The settings cannot be saved
// here (their folder is missing), so every Connect follows its Disconnect within microseconds
// instead of waiting for the disk.
TEST_F(FeedTest, QuickTogglesLeaveOneWorkerFeeding) {
    FakeAgwpeServer server(FRAME, 1s);
    server.listen();
    window = std::make_unique<TalvoriApp>(std::make_unique<ScriptedDialogs>(),
                                          dir.filePath("missing/config.json").toStdString());
    find<QLineEdit>("entry_port")->setText(QString::number(server.port()));
    find<QAbstractButton>("auto_save_switch")->setChecked(false);
    std::vector<FeedWorker> workers;
    const auto connect_now = [&] {
        press();  // no event is processed in between: the pump does not run
        workers.push_back(*window->worker_thread);
    };
    const auto ended = [&](std::size_t first, std::size_t end) {
        return std::all_of(workers.begin() + first, workers.begin() + end,
                           [](const FeedWorker& w) { return w.finished(); });
    };
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    const auto wait_until_ended = [&](std::size_t first, std::size_t end) {
        while (!ended(first, end) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return ended(first, end);
    };

    SaveFailuresUnseen quiet;
    for (int quick = 0; quick < 5; ++quick) {
        connect_now();
        press();
    }
    // A quick one may still have connected and logged in before it noticed its stop.
    ASSERT_TRUE(wait_until_ended(0, workers.size()));
    ASSERT_TRUE(server.wait_until([](const auto& s) { return s.open.empty(); }));
    const std::size_t first_connected = workers.size();
    // The worker has taken the answer to its port request: it now waits for the first frame,
    // a second away.
    const auto port_list_taken = [&] {
        while (std::chrono::steady_clock::now() < deadline) {
            const auto event = window->frame_queue->try_take();
            if (!event) {
                std::this_thread::sleep_for(1ms);
                continue;
            }
            const auto* text = std::get_if<std::string>(&event->event.payload);
            if (text && text->starts_with("[AGWPE] Available radio ports")) return true;
        }
        return false;
    };
    for (int connected = 0; connected < 6; ++connected) {
        connect_now();
        ASSERT_TRUE(port_list_taken());
        press();
    }
    connect_now();
    quiet.end();
    expect_badge(CONNECTING);
    ASSERT_TRUE(wait_until_ended(first_connected, workers.size() - 1));
    // The last worker's connection, the newest one, is the only one open.
    ASSERT_TRUE(port_list_taken());
    ASSERT_TRUE(
        server.wait_until([&](const auto& s) { return s.open == std::set<int>{s.accepted}; }));
    EXPECT_FALSE(workers.back().finished());
    const int last = server.state().accepted;
    std::printf("[ MEASURED ] %zu workers started, %d connected\n", workers.size(),
                server.state().accepted);

    // From here on every frame comes from the last worker's connection.
    while (window->frame_queue->try_take()) {
    }
    int frames = 0;
    while (frames < 2 && std::chrono::steady_clock::now() < deadline + 10s) {
        const auto event = window->frame_queue->try_take();
        if (!event) {
            std::this_thread::sleep_for(5ms);
            continue;
        }
        if (const auto* frame = std::get_if<DecodedFrame>(&event->event.payload)) {
            EXPECT_EQ(frame->source_label, "AGWPE-RAW:P" + std::to_string(last));
            ++frames;
        }
    }
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(server.state().open, std::set<int>{last});
}

}  // namespace
}  // namespace talvori
