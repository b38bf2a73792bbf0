#pragma once
// The dark bar across the top of the window: title, sub-title (the downlink) and the sky at a
// glance (the next pass, or the satellite's place during one) on the left; packet counter,
// connection badge, connect and clear buttons on the right, with the archive's and forwarding's
// small indicators before them, hidden while all is well.
#include <QFrame>
#include <cstddef>
#include <string_view>

#include "language.hpp"
#include "sky_watch.hpp"

class QLabel;
class QPushButton;

namespace talvori {

class HeaderBar final : public QFrame {
    Q_OBJECT
  public:
    HeaderBar(const Language& language, QWidget* parent);

    // Texts in the current language, the packet counter with frame_count. While the feed is on
    // the button offers to disconnect and the badge keeps whatever the connection last showed;
    // else its caption is the catalogue's connect_key (it names the connection type).
    void relabel(bool feed_on, std::string_view connect_key, int frame_count);
    // The packet counter with the window's frame count.
    void show_packet_count(int frame_count);

    // The connection badge: text in its colour on its background.
    void show_badge(const QString& text, const char* colour, const char* background);
    // The connect button's caption and colours.
    void show_connect_button(const QString& caption, const char* colour, const char* hover);
    // The archive indicator: shown while the archive is unavailable.
    void show_archive_trouble(bool trouble);
    // The forwarding indicator: shown while frames wait to be sent or were refused.
    void show_forward_backlog(long long pending, long long failed);
    // The alarm indicator: the count of unacknowledged alarms, red when one of them is red, else
    // yellow; hidden when there are none. Clicking it asks for the alarms page.
    void show_alarms(std::size_t unacknowledged, bool red);
    // The sub-title with the downlink frequency.
    void show_downlink(double downlink_hz);
    // The sky line at now.
    void show_sky(const SkyNow& sky, RxTime now);

    QLabel* pkt_counter_lbl;
    QLabel* status_badge;
    QPushButton* btn_quick_connect;
    QPushButton* btn_reset_all;
    QLabel* archive_badge;
    QLabel* forward_badge;
    QPushButton* alarm_badge;
    QLabel* lbl_header_sub;
    QLabel* lbl_header_sky;

  signals:
    void alarms_requested();

  private:
    void show_indicators();

    const Language& language_;
    bool archive_trouble_ = false;
    long long pending_ = 0;
    long long failed_ = 0;
    SkyNow sky_;
    RxTime sky_time_{};
    const char* sky_tint_ = nullptr;
};

}  // namespace talvori
