#pragma once
// The log center: one large text box that gathers frame reports, link status lines and notices,
// with a tool bar that saves, copies and empties it and the automatic log file's switch.
#include <string>
#include <vector>

#include "dialogs.hpp"
#include "page.hpp"
#include "wall_clock.hpp"

class QPlainTextEdit;
class QPushButton;

namespace talvori {

class SwitchButton;

class LogPage final : public Page {
    Q_OBJECT
  public:
    // auto_save: the switch's start position; clock: the session header's and the status
    // lines' time.
    LogPage(const Language& language, bool auto_save, Dialogs& dialogs, WallClock clock,
            NoFrameYet no_frame_yet, QWidget* parent);

    // How the window's own lines in the log box begin: the local time in brackets and a blank,
    // "[14:03:22] ".
    QString clock_prefix() const;

    // Before the first frame, a box that is empty or still shows a header message gets a fresh
    // header in the new language; then the tool bar's captions.
    void relabel() override;

    QString _get_initial_log_message() const;
    void _set_initial_log_message();
    // Adds text at the end as it is (callers bring their own line feeds) and scrolls to it.
    void _append_log(const QString& text);

    // While an AppendBurst lives, appended text is gathered and goes into the box in one
    // insertion when the last one ends: the box, and what save and copy give, are then the same
    // as after appending every text on its own.
    class AppendBurst {
      public:
        explicit AppendBurst(LogPage& page);
        ~AppendBurst();
        AppendBurst(const AppendBurst&) = delete;
        AppendBurst& operator=(const AppendBurst&) = delete;

      private:
        LogPage& page_;
    };
    void _clear_log_window();
    void _copy_log_clipboard();
    void _save_log_file();

    // Whether each frame's report is also appended to the automatic log file.
    bool auto_save_on() const;

    QPushButton* btn_save_log;
    QPushButton* btn_copy_log;
    QPushButton* btn_clear_log;
    SwitchButton* auto_save_switch;
    QPlainTextEdit* log_text;

  private:
    // What save and copy give, with the line end that closes the last line: the text appended
    // since the box was last emptied, exactly as it was appended; once the user has edited the
    // box, its text as the box reads it back.
    std::string box_text() const;
    // Puts the texts appended since the last time into the box at its end, keeping the user's
    // edit flag, and scrolls to the end.
    void show_appended();

    Dialogs& dialogs_;
    WallClock clock_;
    NoFrameYet no_frame_yet_;
    // Everything appended since the box was last emptied, text by text. The box cannot give it
    // back as it was appended: it reads a no-break space (the shifted "P" of an AX.25 address)
    // back as a blank and a lone CR or a CR LF as a line feed.
    std::vector<QString> appended_;
    std::size_t shown_ = 0;  // of appended_, the texts in the box; the rest wait for a burst's end
    int bursts_ = 0;         // open AppendBursts
};

}  // namespace talvori
