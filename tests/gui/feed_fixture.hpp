#pragma once
// A window whose settings point at a test server, with the looks of its connection badge and
// button, and waits that keep the window's event loop running.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "fake_peer.hpp"
#include "window_fixture.hpp"

namespace talvori {

struct BadgeLook {
    const char* key;  // catalogue key of the text; empty for the connected text
    const char* colour;
    const char* background;
};
inline const BadgeLook DISCONNECTED{"status_disconnected", "#F87171", "#331010"};
inline const BadgeLook CONNECTING{"status_connecting", "#FBBF24", "#3B2506"};
inline const BadgeLook RECONNECTING{"status_reconnecting", "#FBBF24", "#3B2506"};
inline const BadgeLook CONNECTED{"", "#34D399", "#064E3B"};

class FeedTest : public WindowTest {
  protected:
    // Settings for a server on 127.0.0.1:port; the automatic log file stays in the test's
    // directory.
    void write_settings(int port, bool auto_reconnect, const char* password = "WQX") {
        write_config(
            QStringLiteral(R"({"host": "127.0.0.1", "port": %1, "auto_reconnect": %2,)"
                           R"( "log_file_path": "%3", "agwpe_password": "%4"})")
                .arg(port)
                .arg(auto_reconnect ? "true" : "false", dir.filePath("telemetry.log"), password)
                .toUtf8());
    }

    void press() { find<QPushButton>("btn_quick_connect")->click(); }

    QString log_text() const { return find<QPlainTextEdit>("log_text")->toPlainText(); }
    // The log box's last line that holds anything.
    QString last_log_line() const {
        const QStringList lines = log_text().split('\n', Qt::SkipEmptyParts);
        return lines.isEmpty() ? QString() : lines.back();
    }

    // Runs the window's event loop until pred holds; false after the deadline.
    static bool wait_for(const std::function<bool()>& pred, int deadline_ms = 10000) {
        return QTest::qWaitFor(pred, deadline_ms);
    }

    // The connected text names the link's protocol and address.
    QString badge_text(const BadgeLook& look, std::string_view lang = "en",
                       const QString& address = {}, const QString& proto = "AGWPE") const {
        if (*look.key) return qs(t(lang, look.key));
        return (lang == "en" ? "● CONNECTED [" : "● CONECTADO [") + proto + ' ' + address + ']';
    }
    bool badge_shows(const BadgeLook& look, std::string_view lang = "en",
                     const QString& address = {}, const QString& proto = "AGWPE") const {
        const auto* badge = find<QLabel>("status_badge");
        return badge->text() == badge_text(look, lang, address, proto) && badge_colours_are(look);
    }
    bool badge_colours_are(const BadgeLook& look) const {
        return find<QLabel>("status_badge")
            ->styleSheet()
            .contains(
                QStringLiteral("color: %1; background: %2;").arg(look.colour, look.background));
    }
    void expect_badge(const BadgeLook& look, std::string_view lang = "en",
                      const QString& address = {}) const {
        EXPECT_EQ(find<QLabel>("status_badge")->text(), badge_text(look, lang, address));
        EXPECT_TRUE(badge_colours_are(look))
            << find<QLabel>("status_badge")->styleSheet().toStdString();
    }
    // The button offers to disconnect (red) or to connect (blue), captioned in lang.
    void expect_button(bool offers_disconnect, std::string_view lang = "en") const {
        const auto* button = find<QPushButton>("btn_quick_connect");
        EXPECT_EQ(caption(button), qs(t(lang, offers_disconnect ? "disconnect" : "connect")));
        EXPECT_TRUE(button->styleSheet().contains(offers_disconnect ? "background: #DC2626"
                                                                    : "background: #0284C7"))
            << button->styleSheet().toStdString();
    }

    LiveFeed& feed() const { return window->station().live_feed(); }

    // Whether no worker runs any more, running the event loop meanwhile so that the pump takes
    // everything queued.
    bool worker_ends(int deadline_ms = 5000) {
        return wait_for([&] { return feed().idle(); }, deadline_ms) &&
               wait_for([&] { return feed().pending() == 0; });
    }

    // Starts a worker that is refused once and ends on its own (auto-reconnect off), and lets
    // the pump apply what it reported. It stays the current worker until the next press, so
    // the events that put() queues in its name are applied.
    void start_ended_worker() {
        const test::RefusingPort nobody;
        find<QLineEdit>("entry_port")->setText(QString::number(nobody.port()));
        find<QAbstractButton>("auto_reconnect_switch")->setChecked(false);
        press();
        ASSERT_TRUE(worker_ends());
    }
    // Queues an event in the name of the worker last started.
    void put(ReceiverEvent event) const { feed()._put(std::move(event)); }
};

}  // namespace talvori
