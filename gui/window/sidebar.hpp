#pragma once
// The navigation column at the left: a collapse button, one button per page and the credit
// line. Collapsed, it shrinks to the pages' icons.
#include <QFrame>
#include <array>
#include <vector>

#include "language.hpp"

class QLabel;
class QPushButton;

namespace talvori {

struct NavItem {
    const char* icon;
    const char* label_key;  // catalogue key of the expanded label
    const char* page_key;
};

class Sidebar final : public QFrame {
    Q_OBJECT
  public:
    static constexpr std::array<NavItem, 9> _nav_items{{
        {"📊", "nav_telemetry", "tab_dashboard"},
        {"🔬", "nav_sensors", "tab_sensors"},
        {"📜", "nav_logs", "tab_log"},
        {"🧪", "nav_inject", "tab_inject"},
        {"⚙️", "nav_settings", "tab_settings"},
        {"📈", "nav_history", "tab_history"},
        {"📶", "nav_signal", "tab_signal"},
        {"🌍", "nav_passes", "tab_passes"},
        {"🚨", "nav_alarms", "tab_alarms"},
    }};
    static constexpr int _sidebar_width_exp = 170;
    static constexpr int _sidebar_width_col = 42;

    Sidebar(const Language& language, QWidget* parent);

    // Switches between expanded and collapsed.
    void toggle();
    // Navigation labels in the current language (icons alone while collapsed).
    void relabel();
    // Marks the button of page_key as the active one.
    void highlight(const QString& page_key);
    bool collapsed() const { return _sidebar_collapsed; }

    QPushButton* btn_collapse;
    QLabel* lbl_sidebar_ver;

  signals:
    void page_requested(const QString& page_key);

  private:
    struct NavButton {
        QString page_key;
        QPushButton* button;
        const char* icon;
        const char* label_key;
    };
    QString nav_text(const NavButton& nav) const;
    void style_nav_button(QPushButton* button, bool active) const;

    const Language& language_;
    bool _sidebar_collapsed = false;
    std::vector<NavButton> _nav_buttons;
};

}  // namespace talvori
