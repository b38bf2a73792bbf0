// Desktop notifications against real parts: a private D-Bus daemon started for the test, and a
// notification service on it that records the calls it receives.
#include "desktop_notifier.hpp"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>
#include <csignal>
#include <fstream>
#include <mutex>

#include "child_process.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

// Upper bound for each wait on the bus. The waits return as soon as their condition holds, so the
// full time only passes when a test is about to fail.
constexpr int DEADLINE_MS = 10'000;

// A dbus-daemon of the test's own, stopped at the end. Its configuration names no service
// directories: nothing installed on the machine is started on demand.
class PrivateBus {
  public:
    // The daemon starts in the member initializer. It can call config() there because dir_ is
    // declared before daemon_ and so already exists. --nofork keeps the daemon as the child that
    // receives the later SIGTERM, and --print-address writes the listening address to stdout for
    // address().
    PrivateBus()
        : daemon_({"dbus-daemon", "--config-file=" + config(), "--nofork", "--print-address"}) {}
    // The body runs before the members are destroyed, so the daemon is stopped and reaped while
    // dir_, which holds its socket and config, still exists.
    ~PrivateBus() {
        daemon_.send_signal(SIGTERM);
        daemon_.wait_exit();
    }

    // Waits for the daemon to say where it listens.
    QString address() {
        // An empty result means the daemon printed no full line; every test asserts against that
        // before connecting.
        if (!daemon_.wait_for_output("\n")) return {};
        const std::string out = daemon_.out();
        // Keeps only the first line, without its newline and without anything printed after it.
        return QString::fromStdString(out.substr(0, out.find('\n')));
    }

  private:
    // Both the config file and the unix:dir= listen socket sit in dir_, so both go away with it.
    // The default policy lets any connection own any name and send anywhere, which registerService
    // in the tests needs.
    std::string config() const {
        const std::string path = (dir_.path() / "bus.conf").string();
        // The unnamed ofstream is flushed and closed at the end of this statement, so the file is
        // complete before the daemon reads it.
        std::ofstream(path) << R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)" << dir_.path().string()
                            << R"(</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
        return path;
    }

    test::TempDir dir_;
    test::ChildProcess daemon_;
};

// org.freedesktop.Notifications as a desktop has it, keeping what it was asked to show.
class NotificationService final : public QDBusVirtualObject {
  public:
    // One record per Notify call: the app name, summary and body arguments, and the urgency hint.
    struct Shown {
        QString app, summary, body;
        int urgency;
    };

    // No introspection data is offered; handleMessage answers Notify calls without it.
    QString introspect(const QString&) const override { return {}; }

    // Returning false for any member other than Notify leaves the call unhandled by this object.
    // Notify's arguments are positional: 0 is the app name, 3 the summary, 4 the body and 6 the
    // hints. QList::value gives an empty QVariant past the end, so a short call records empty
    // fields instead of failing.
    bool handleMessage(const QDBusMessage& call, const QDBusConnection& bus) override {
        if (call.member() != QStringLiteral("Notify")) return false;
        const QList<QVariant> args = call.arguments();
        // The hints arrive as a D-Bus a{sv} wrapped in a QDBusArgument, hence qdbus_cast. A
        // missing "urgency" key reads as 0.
        const auto hints = qdbus_cast<QVariantMap>(args.value(6));
        std::size_t id = 0;
        {
            // The mutex guards shown_ between handleMessage and shown(), which the test thread
            // polls.
            const std::lock_guard lock(mutex_);
            shown_.push_back({args.value(0).toString(), args.value(3).toString(),
                              args.value(4).toString(), hints.value("urgency").toInt()});
            // The reply id is the count after the push, so the first notification gets 1, the
            // second 2. It is sent as uint after the lock is released.
            id = shown_.size();
        }
        bus.send(call.createReply(QVariant::fromValue(uint(id))));
        return true;
    }

    // Returns a copy, so callers read the records without holding the lock.
    std::vector<Shown> shown() const {
        const std::lock_guard lock(mutex_);
        return shown_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
};

// 2026-09-06 14:03:22 UTC.
AlarmRecord transition(const char* rule, Severity severity, bool notice) {
    // Every field is fixed except the rule, severity and notice flag. The fixed time and value
    // make the expected body text exact.
    return {.time_ms = 1'788'703'402'000,
            .rule = rule,
            .from_state = static_cast<int>(AlarmState::normal),
            .to_state = static_cast<int>(AlarmState::unacknowledged),
            .severity = static_cast<int>(severity),
            .highest = static_cast<int>(severity),
            .value = 3290,
            .worst = 3290,
            .notice = notice};
}

TEST(DesktopNotifier, ShowsRedNoticesOnlyInTheWindowsLanguage) {
    // A bus of the test's own, so no notification reaches a real desktop.
    PrivateBus daemon;
    const QString address = daemon.address();
    ASSERT_FALSE(address.isEmpty());
    // Separate named connections let "desktop" own the service while the notifier talks over
    // "window", so calls pass through the daemon. The names must differ because connectToBus
    // returns the existing connection when a name is reused.
    QDBusConnection desktop = QDBusConnection::connectToBus(address, "desktop");
    ASSERT_TRUE(desktop.isConnected()) << desktop.lastError().message().toStdString();
    NotificationService service;
    ASSERT_TRUE(desktop.registerVirtualObject("/org/freedesktop/Notifications", &service));
    ASSERT_TRUE(desktop.registerService("org.freedesktop.Notifications"));

    Language language;
    std::vector<std::string> told;
    DesktopNotifier notifier(
        language, QDBusConnection::connectToBus(address, "window"),
        [&](const std::string& line) { told.push_back(line); }, nullptr);
    // A yellow notice, and a red transition past the rate cap: not shown.
    notifier.notify(transition("rssi_dbm", Severity::yellow, true));
    notifier.notify(transition("battery_mv", Severity::red, false));
    notifier.notify(transition("battery_mv", Severity::red, true));
    // Only one record is awaited after three calls. The checks below show it is the third call,
    // the red notice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.shown().size() == 1; }, DEADLINE_MS));
    // Changed after construction, yet the next notification comes out in Portuguese: the notifier
    // reads current_lang when it notifies.
    language.current_lang = "pt";
    AlarmRecord reboot = transition("reboot", Severity::red, true);
    reboot.detail = "boot count 3 -> 4";
    notifier.notify(reboot);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.shown().size() == 2; }, DEADLINE_MS));

    const std::vector<NotificationService::Shown> shown = service.shown();
    EXPECT_EQ(shown[0].app, "talvori1_decoder");
    EXPECT_EQ(shown[0].summary, "🚨 Talvori-1 red alarm: battery_mv");
    EXPECT_EQ(shown[0].body, "Value 3290 at 2026-09-06 14:03:22 UTC");
    EXPECT_EQ(shown[0].urgency, 2);  // critical
    EXPECT_EQ(shown[1].summary, "🚨 Alarme vermelho do Talvori-1: reboot");
    EXPECT_EQ(shown[1].body, "Valor 3290 às 2026-09-06 14:03:22 UTC — boot count 3 -> 4");
    // told receives failure lines, so an empty told means no "unavailable" line was emitted while
    // the service answered.
    EXPECT_TRUE(told.empty());

    // Named connections stay in Qt's registry until removed. They are dropped here, before the
    // daemon is stopped by PrivateBus's destructor.
    QDBusConnection::disconnectFromBus("window");
    QDBusConnection::disconnectFromBus("desktop");
}

// A bus without the service, and no bus at all: nothing shown, one line that says why.
TEST(DesktopNotifier, WithoutTheServiceOrABusSaysSoOnce) {
    PrivateBus daemon;
    const QString address = daemon.address();
    ASSERT_FALSE(address.isEmpty());
    std::vector<std::string> told;
    const Language language;
    {
        // Scoped so the notifier is gone before its connection is removed by name below.
        DesktopNotifier notifier(
            language, QDBusConnection::connectToBus(address, "lonely"),
            [&](const std::string& line) { told.push_back(line); }, nullptr);
        notifier.notify(transition("battery_mv", Severity::red, true));
        // Nobody owns the notification name on this bus. The event loop runs until the failure
        // line arrives, in case it comes with a later reply.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }, DEADLINE_MS));
        EXPECT_TRUE(told[0].starts_with("[-] Desktop notifications unavailable: ")) << told[0];
    }
    QDBusConnection::disconnectFromBus("lonely");

    // Cleared so the no-bus case counts its lines from zero.
    told.clear();
    // An address whose path cannot exist gives a connection that never connects.
    DesktopNotifier notifier(
        language, QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "none"),
        [&](const std::string& line) { told.push_back(line); }, nullptr);
    notifier.notify(transition("battery_mv", Severity::red, true));
    notifier.notify(transition("reboot", Severity::red, true));
    // Checked without waiting: the report is made during notify itself, and the second notify adds
    // no second line.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].starts_with("[-] Desktop notifications unavailable: ")) << told[0];
    QDBusConnection::disconnectFromBus("none");
}

}  // namespace
}  // namespace talvori
