#pragma once
// The monitor's one top-level window: header bar, collapsible sidebar and the stacked pages.
// It owns the shared state and wires the parts together; each page builds and relabels itself.
#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "decoder/frame_decoder.hpp"
#include "gui/dialogs.hpp"
#include "gui/window_state.hpp"

class QStackedWidget;

namespace talvori {

class ConnectionControl;
class HeaderBar;
class LogPage;
class Page;
class Sidebar;

class TalvoriApp final : public QMainWindow, public WindowState {
    Q_OBJECT
  public:
    // Dialogs and the settings path are the window's only ties to the person and the disk;
    // tests bring their own.
    explicit TalvoriApp(std::unique_ptr<Dialogs> dialogs = nullptr,
                        std::filesystem::path settings_path = get_config_path());
    ~TalvoriApp() override;

    void _show_page(const QString& page_key);
    void _toggle_sidebar();
    // Relabels the whole window: header and navigation first, then every page in page order.
    void _apply_language(const std::string& lang);
    void _on_close();
    // Drains the link's event queue on the window thread, then runs again a period later.
    // A failing event is dropped with a line on standard output; the events behind it wait
    // for the next run.
    void _process_frame_queue();
    // The window's one road for a decoded frame, from the link or from the injector.
    void _handle_new_frame(const DecodedFrame& parsed);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void _build_ui();
    void _apply_event(const ReceiverEvent& event);

    std::unique_ptr<Dialogs> dialogs_;
    HeaderBar* header_ = nullptr;
    LogPage* log_page_ = nullptr;
    ConnectionControl* connection_ = nullptr;
    Sidebar* sidebar = nullptr;
    QStackedWidget* content_area = nullptr;
    std::vector<std::pair<QString, Page*>> _pages;  // page key -> page, in page order
    QString _active_page = QStringLiteral("tab_dashboard");
    QTimer pump_timer_;
};

}  // namespace talvori
