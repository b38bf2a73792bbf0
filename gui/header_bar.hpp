#pragma once
// The dark bar across the top of the window: title and sub-title on the left; packet counter,
// connection badge, connect and clear buttons on the right.
#include <QFrame>

#include "gui/window_state.hpp"

class QLabel;
class QPushButton;

namespace talvori {

class HeaderBar final : public QFrame {
    Q_OBJECT
  public:
    HeaderBar(const WindowState& state, QWidget* parent);

    // Texts in the current language. While the feed is on the button offers to disconnect and
    // the badge keeps whatever the connection last showed.
    void relabel(bool feed_on);
    // The packet counter with the window's frame count.
    void show_packet_count();

    // The connection badge: text in its colour on its background.
    void show_badge(const QString& text, const char* colour, const char* background);
    // The connect button's caption and colours.
    void show_connect_button(const QString& caption, const char* colour, const char* hover);

    QLabel* pkt_counter_lbl;
    QLabel* status_badge;
    QPushButton* btn_quick_connect;
    QPushButton* btn_reset_all;

  private:
    const WindowState& state_;
};

}  // namespace talvori
