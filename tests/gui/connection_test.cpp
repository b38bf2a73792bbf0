// The header's connect button, the connection badge and the event pump, against scripted AGWPE
// servers on the loopback interface.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <functional>

#include "builtin_frames.hpp"
#include "fake_agwpe_server.hpp"
#include "fake_peer.hpp"
#include "feed_fixture.hpp"
#include "hex.hpp"
#include "link_test_helpers.hpp"
#include "poll_until.hpp"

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
        EXPECT_FALSE(feed().started());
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
    EXPECT_TRUE(text.split('\n')[success].startsWith("[06:10:50] [+] Connected successfully"));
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

// KISS TCP chosen on the settings page: the button names it in both languages, the worker runs
// the KISS client with its own lines and reconnects after the server closes, the badge names
// KISS, the frames reach the window, and the choice is saved beside the AGWPE address, which
// stays as it was.
TEST_F(FeedTest, KissChosenOnTheSettingsPageConnectsOverKissAndReconnects) {
    const Bytes leop = read_hex(REAL_LEOP_FRAME).bytes.value();  // a KISS frame as it is sent
    // The first connection ends after two frames; the second stays until the client leaves.
    std::atomic<int> connections{0};
    test::FakePeer server([&](TcpSocket& conn) {
        conn.send_all(test::cat({leop, leop}));
        if (++connections > 1) test::wait_for_close(conn);
    });
    write_settings(8100, true);
    open_window();
    auto* type = find<QComboBox>("opt_connection_type");
    const auto* button = find<QPushButton>("btn_quick_connect");
    EXPECT_EQ(caption(button), "Connect AGWPE");
    const auto* settings_page = find<QWidget>("tab_settings");
    EXPECT_TRUE(find<QLineEdit>("entry_host")->isVisibleTo(settings_page));
    EXPECT_FALSE(find<QLineEdit>("entry_kiss_host")->isVisibleTo(settings_page));
    window->_apply_language("pt");
    EXPECT_EQ(caption(button), "Conectar AGWPE");
    type->setCurrentIndex(1);
    EXPECT_EQ(caption(button), "Conectar KISS");
    EXPECT_EQ(shown_text("lbl_set_net_card"), "📡 Conexão de Rede (KISS TCP)");
    window->_apply_language("en");
    EXPECT_EQ(caption(button), "Connect KISS");
    EXPECT_FALSE(find<QLineEdit>("entry_host")->isVisibleTo(settings_page));
    EXPECT_TRUE(find<QLineEdit>("entry_kiss_host")->isVisibleTo(settings_page));
    EXPECT_EQ(find<QLineEdit>("entry_kiss_port")->text(), "8001");
    find<QLineEdit>("entry_kiss_port")->setText(QString::number(server.port()));

    press();
    const QString at = address(server.port());
    // The server closes after two frames and the client says so.
    ASSERT_TRUE(
        wait_for([&] { return log_text().contains("[-] KISS connection closed by server."); }));
    const QString text = log_text();
    const qsizetype connecting =
        line_at(text, "[*] Connecting to KISS TCP server at " + at + " ...");
    ASSERT_NE(connecting, -1) << text.toStdString();
    EXPECT_EQ(line_at(text, "[+] Connected to KISS TCP (" + at + ")! Awaiting frames..."),
              connecting + 1);
    EXPECT_EQ(line_at(text, "[06:10:50] [+] Connected successfully to KISS (" + at + ")!"),
              connecting + 2);

    // It comes back after its pause.
    ASSERT_TRUE(wait_for([&] { return window->received_frames_count == 4; }, 10000))
        << window->received_frames_count;
    ASSERT_TRUE(wait_for([&] { return badge_shows(CONNECTED, "en", at, "KISS"); }));
    expect_button(true);
    EXPECT_EQ(log_text().count("Connected successfully to KISS"), 2);
    EXPECT_EQ(log_text().count("Origin: KISS-TCP"), 4);

    press();
    expect_badge(DISCONNECTED);
    EXPECT_EQ(caption(button), "Connect KISS");
    ASSERT_TRUE(worker_ends());

    const Settings saved = saved_settings();
    EXPECT_EQ(config_text(saved.connection_type), "kiss");
    EXPECT_EQ(config_text(saved.kiss_port), std::to_string(server.port()));
    EXPECT_EQ(config_text(saved.kiss_host), "127.0.0.1");
    EXPECT_EQ(config_text(saved.port), "8100");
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

// A worker told to stop may have queued what the pump has not taken yet: its connecting and
// connected lines, the connection, the port list, frames. None of it reaches the screen, and the
// next press connects.
TEST_F(FeedTest, QueuedEventsOfAStoppedWorkerChangeNothing) {
    FakeAgwpeServer server(FRAME, 20ms);
    server.listen();
    write_settings(server.port(), false);
    open_window();
    const QString log_before = log_text();
    press();
    // The event loop does not run meanwhile, so the pump takes nothing.
    ASSERT_TRUE(test::poll_until([&] { return feed().pending() >= 6; }, 10s));
    press();
    ASSERT_TRUE(wait_for([&] { return feed().pending() == 0; }));
    expect_badge(DISCONNECTED);
    expect_button(false);
    EXPECT_FALSE(window->is_connected);
    const QString added = log_text().mid(log_before.size());
    EXPECT_EQ(added.count('\n'), 1) << added.toStdString();
    EXPECT_TRUE(added.endsWith("] [*] Disconnected by user.\n")) << added.toStdString();
    EXPECT_EQ(window->received_frames_count, 0);

    press();  // the feed is off: one press connects
    expect_badge(CONNECTING);
    expect_button(true);
}

// Connect right after Disconnect, while the stopped worker's events may still be queued: they
// must not touch the looks of the new connection.
TEST_F(FeedTest, AQuickReconnectShowsOnlyTheNewConnection) {
    FakeAgwpeServer server(FRAME, 1s);
    server.listen();
    write_settings(server.port(), true);
    open_window();
    const QString at = address(server.port());
    press();
    ASSERT_TRUE(wait_for([&] { return badge_shows(CONNECTED, "en", at); }));

    press();
    press();  // within microseconds of the Disconnect
    expect_badge(CONNECTING);
    const qsizetype disconnected_at = line_at(log_text(), "Disconnected by user.");
    // The new connection is applied and the pump has taken everything queued before it.
    ASSERT_TRUE(wait_for([&] { return window->is_connected && feed().pending() == 0; }));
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
// Calls act each time the watched widget's look changes, at once.
class OnStyleChange final : public QObject {
  public:
    explicit OnStyleChange(std::function<void()> act) : act_(std::move(act)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::StyleChange) act_();
        return false;
    }

  private:
    std::function<void()> act_;
};

// A link drop turns the badge at once, while the run goes on; the log box gets a run's lines at
// its end.
TEST_F(FeedTest, APumpRunTakesOnlyTheEventsQueuedWhenItStarts) {
    write_settings(8100, true);
    open_window();
    ASSERT_NO_FATAL_FAILURE(start_ended_worker());
    int arrived = 0;
    OnStyleChange peer([&] {
        if (arrived == 100) return;
        ++arrived;
        put(StatusEvent{"[*] arrived while applying"});
    });
    put(StatusEvent{"[*] queued"});
    put(DisconnectedEvent{});
    put(StatusEvent{"[*] queued"});
    put(DisconnectedEvent{});
    auto* badge = find<QLabel>("status_badge");
    badge->installEventFilter(&peer);
    window->_process_frame_queue();
    badge->removeEventFilter(&peer);
    EXPECT_EQ(log_text().count("[*] queued"), 2);
    EXPECT_EQ(log_text().count("[*] arrived"), 0);
    ASSERT_GE(arrived, 2);
    EXPECT_EQ(feed().pending(), static_cast<std::size_t>(arrived));

    ASSERT_TRUE(wait_for([&] { return feed().pending() == 0; }));
    EXPECT_EQ(log_text().count("[*] arrived"), arrived);
}

// Closing the window while connected, connecting or waiting to reconnect: the feed's worker is
// stopped and joined before close() returns, so nothing keeps the process once the window is
// gone. The worker's thread is named, so its end shows in /proc/self/task.
TEST_F(FeedTest, ClosingTheWindowEndsTheFeedsWorkerBeforeItReturns) {
    FakeAgwpeServer server(FRAME, 1s);
    server.listen();
    const test::SilentPort silent;
    const RefusingPort nobody;
    const struct {
        const char* state;
        int port;
        std::function<bool()> reached;
    } cases[] = {
        {"connected", server.port(), [&] { return window->is_connected; }},
        {"connecting", silent.port(), [&] { return last_log_line().contains("Connecting"); }},
        {"reconnecting", nobody.port(), [&] { return badge_shows(RECONNECTING); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        write_settings(c.port, true);
        open_window();
        window->show();
        press();
        ASSERT_TRUE(wait_for(c.reached));
        ASSERT_TRUE(test::thread_named("live feed"));
        const auto closing = std::chrono::steady_clock::now();
        window->close();
        std::printf(
            "[ MEASURED ] close while %s took %.6f s\n", c.state,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count());
        EXPECT_TRUE(test::thread_gone("live feed"));
        EXPECT_FALSE(feed().started());
        window.reset();
    }
    EXPECT_TRUE(server.wait_until([](const auto& s) { return s.open.empty(); }));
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

// However fast Connect follows Disconnect, only the last worker feeds the window: a Disconnect
// joins its worker, so none outlives its press. Some workers are stopped before they have
// connected; six are stopped while connected to a server that sends a frame a second, waiting in
// their receive for the first frame. The settings cannot be saved here (their folder is
// missing), so every Connect follows its Disconnect within microseconds instead of waiting for
// the disk.
TEST_F(FeedTest, QuickTogglesLeaveOneWorkerFeeding) {
    FakeAgwpeServer server(FRAME, 1s);
    server.listen();
    window =
        std::make_unique<TalvoriApp>(std::make_unique<ScriptedDialogs>(),
                                     dir.filePath("missing/config.json").toStdString(), test_now);
    find<QLineEdit>("entry_port")->setText(QString::number(server.port()));
    find<QAbstractButton>("auto_save_switch")->setChecked(false);
    int started = 0;
    const auto connect_now = [&] {
        press();  // no event is processed in between: the pump does not run
        ++started;
    };
    const auto deadline = std::chrono::steady_clock::now() + 10s;

    SaveFailuresUnseen quiet;
    for (int quick = 0; quick < 5; ++quick) {
        connect_now();
        press();
        EXPECT_TRUE(feed().idle());
    }
    // A quick one may still have connected and logged in before it noticed its stop.
    ASSERT_TRUE(server.wait_until([](const auto& s) { return s.open.empty(); }));
    // The worker has taken the answer to its port request: it now waits for the first frame,
    // a second away.
    const auto port_list_taken = [&] {
        return test::poll_until(
            [&] {
                const auto event = feed().try_take();
                const auto* status = event ? std::get_if<StatusEvent>(&*event) : nullptr;
                return status && status->line.starts_with("[AGWPE] Available radio ports");
            },
            deadline);
    };
    for (int connected = 0; connected < 6; ++connected) {
        connect_now();
        ASSERT_TRUE(port_list_taken());
        press();
        EXPECT_TRUE(feed().idle());
    }
    connect_now();
    quiet.end();
    expect_badge(CONNECTING);
    // The last worker's connection, the newest one, is the only one open.
    ASSERT_TRUE(port_list_taken());
    ASSERT_TRUE(
        server.wait_until([&](const auto& s) { return s.open == std::set<int>{s.accepted}; }));
    EXPECT_FALSE(feed().idle());
    const int last = server.state().accepted;
    std::printf("[ MEASURED ] %d workers started, %d connected\n", started, last);

    // From here on every frame comes from the last worker's connection.
    int frames = 0;
    EXPECT_TRUE(test::poll_until(
        [&] {
            const auto event = feed().try_take();
            if (const auto* frame = event ? std::get_if<FrameEvent>(&*event) : nullptr) {
                EXPECT_EQ(frame->frame.source_label, "AGWPE-RAW:P" + std::to_string(last));
                ++frames;
            }
            return frames == 2;
        },
        deadline + 10s));
    EXPECT_EQ(server.state().open, std::set<int>{last});
}

}  // namespace
}  // namespace talvori
