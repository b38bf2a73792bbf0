// Forwarding from the window: receptions that the archive newly commits are queued for the
// SatNOGS DB (live beacons only) and for the network archive (every reception) while each is
// switched on, and the header shows that frames wait.
#include <QCoreApplication>
#include <QLabel>

#include "frames.hpp"
#include "outbox.hpp"
#include "poll_until.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

class ForwardWindowTest : public WindowTest {
  protected:
    // A window whose forwarding goes to closed loopback ports: nothing is ever sent.
    void open_forwarding(bool on) {
        const QByteArray flag = on ? "true" : "false";
        write_config(R"({"archive_path": ")" + archive().toUtf8() + R"(", "sids_enabled": )" +
                     flag + R"(, "norad_id": 99999, "sids_url": "http://127.0.0.1:1/api/",
                     "network_sync_enabled": )" +
                     flag + R"(, "network_archive_url": "postgresql://127.0.0.1:1/none"})");
        open_window();
        DecodedFrame live = beacon_frame({.beacon_id = 1, .bootcount = 2, .uptime_sec = 30});
        live.time_origin = TimeOrigin::live;
        window->_handle_new_frame(live);
        window->_handle_new_frame(beacon_frame({.beacon_id = 2, .bootcount = 2, .uptime_sec = 60}));
    }

    QString archive() const { return dir.filePath("archive.sqlite"); }
    std::int64_t pending(const char* destination) const {
        return Outbox(archive().toStdString(), destination).counts().pending;
    }
};

TEST_F(ForwardWindowTest, CommittedReceptionsAreQueuedAndTheHeaderShowsThem) {
    open_forwarding(true);
    EXPECT_EQ(pending("sids"), 1);     // the live beacon; a manual injection never
    EXPECT_EQ(pending("network"), 2);  // every reception
    const QLabel* badge = find<QLabel>("forward_badge");
    EXPECT_TRUE(test::poll_until(
        [&] {
            QCoreApplication::processEvents();
            return badge->isVisibleTo(window.get());
        },
        std::chrono::seconds(10)));
    EXPECT_TRUE(badge->text().endsWith(QStringLiteral(" to send"))) << badge->text().toStdString();
}

// Receptions stored while forwarding was off are queued when it is on at the next start, and the
// settings card counts them as pending.
TEST_F(ForwardWindowTest, TheArchivesBacklogIsQueuedWhenForwardingStarts) {
    open_forwarding(false);
    window.reset();
    open_forwarding(true);  // the same two receptions again: already stored, only the backlog
    EXPECT_EQ(pending("sids"), 1);
    EXPECT_EQ(pending("network"), 2);
    const auto* sids = find<QLabel>("lbl_sids_status");
    const auto* network = find<QLabel>("lbl_netsync_status");
    EXPECT_TRUE(test::poll_until(
        [&] {
            QCoreApplication::processEvents();
            return sids->text().contains(QStringLiteral("Pending: 1")) &&
                   network->text().contains(QStringLiteral("Pending: 2"));
        },
        std::chrono::seconds(10)))
        << sids->text().toStdString() << " / " << network->text().toStdString();
}

TEST_F(ForwardWindowTest, NothingIsQueuedWhileSwitchedOff) {
    open_forwarding(false);
    EXPECT_EQ(pending("sids"), 0);
    EXPECT_EQ(pending("network"), 0);
    EXPECT_FALSE(find<QLabel>("forward_badge")->isVisibleTo(window.get()));
}

}  // namespace
}  // namespace talvori
