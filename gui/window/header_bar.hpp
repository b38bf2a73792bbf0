#pragma once
// The dark bar across the top of the window: title and sub-title on the left; packet counter,
// connection badge, connect and clear buttons on the right.
#include <QFrame>

#include "language.hpp"

class QLabel;
class QPushButton;

namespace talvori {

class HeaderBar final : public QFrame {
    Q_OBJECT
  public:
    HeaderBar(const Language& language, QWidget* parent);

    // Texts in the current language, the packet counter with frame_count. While the feed is on
    // the button offers to disconnect and the badge keeps whatever the connection last showed.
    void relabel(bool feed_on, int frame_count);
    // The packet counter with the window's frame count.
    void show_packet_count(int frame_count);

    // The connection badge: text in its colour on its background.
    void show_badge(const QString& text, const char* colour, const char* background);
    // The connect button's caption and colours.
    void show_connect_button(const QString& caption, const char* colour, const char* hover);

    QLabel* pkt_counter_lbl;
    QLabel* status_badge;
    QPushButton* btn_quick_connect;
    QPushButton* btn_reset_all;

  private:
    const Language& language_;
};

}  // namespace talvori
