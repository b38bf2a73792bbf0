/*
 * Builds the log page: a wrapping tool bar with save, copy and clear buttons and the
 * automatic-save switch, above a monospaced, unwrapped log box. Text reaches the box only through
 * _append_log. It records each piece in appended_ and, unless an AppendBurst is open, has
 * show_appended insert the pieces not yet shown, with shown_ counting how many are already in the
 * box. _clear_log_window empties the box and the record together, and box_text serves save and
 * copy from the record until the user edits the box. The constructor ends by writing the session
 * header, so a new page opens with it.
 */
#include "log_page.hpp"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <span>
#include <utility>

#include "flow_layout.hpp"
#include "log_box.hpp"
#include "palette.hpp"
#include "style.hpp"
#include "switch_button.hpp"
#include "user_file.hpp"

namespace talvori {
namespace {

// Seventy equals signs, the ruled line above and below the session header.
const QString RULE(70, QLatin1Char('='));

// One tool-bar button with the shared height, a pointing-hand cursor and a style made from its
// colour and hover colour; it has no caption until relabel sets one.
QPushButton* make_tool_button(const char* name, int width, const char* colour, const char* hover,
                              QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    size_button(button, width, BUTTON_HEIGHT);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(button_style(colour, hover));
    return button;
}

}  // namespace

LogPage::LogPage(const Language& language, bool auto_save, Dialogs& dialogs, WallClock clock,
                 NoFrameYet no_frame_yet, QWidget* parent)
    : Page("tab_log", language, parent),
      dialogs_(dialogs),
      clock_(std::move(clock)),
      no_frame_yet_(std::move(no_frame_yet)) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* toolbar = new QFrame(this);
    toolbar->setObjectName("log_toolbar");
    set_style(toolbar, "background: @SLATE_800; border: none; border-radius: 8px;");
    // The tool bar's items go into a FlowLayout; the switch is added with right alignment, the
    // buttons with none.
    auto* tools = new FlowLayout(toolbar, 5);
    tools->setContentsMargins(5, 5, 12, 5);
    btn_save_log =
        make_tool_button("btn_save_log", 180, colour::EMERALD_600, colour::EMERALD_700, toolbar);
    btn_save_log->setFont(ui_font(DEFAULT_FONT_PX, true));
    btn_copy_log =
        make_tool_button("btn_copy_log", 120, colour::SLATE_600, colour::SLATE_700, toolbar);
    btn_clear_log =
        make_tool_button("btn_clear_log", 120, colour::RED_600, colour::RED_700, toolbar);
    auto_save_switch = new SwitchButton(toolbar);
    auto_save_switch->setObjectName("auto_save_switch");
    auto_save_switch->setFont(ui_font(12));
    // The switch starts in the position the caller passed, before any caption is set.
    auto_save_switch->setChecked(auto_save);
    tools->addWidget(btn_save_log, {});
    tools->addWidget(btn_copy_log, {});
    tools->addWidget(btn_clear_log, {});
    tools->addWidget(auto_save_switch, Qt::AlignRight);

    auto* toolbar_margin = new QVBoxLayout;
    toolbar_margin->setContentsMargins(5, 5, 5, 8);
    toolbar_margin->addWidget(toolbar);
    page->addLayout(toolbar_margin);

    log_text = new LogBoxEdit(this);
    log_text->setObjectName("log_text");
    // The box gets its own document, parented to it and laid out by LogBoxLayout, before any text
    // is written into it.
    auto* document = new QTextDocument(log_text);
    document->setDocumentLayout(new LogBoxLayout(document));
    log_text->setDocument(document);
    log_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_text->setFont(mono_font(12));
    log_text->document()->setDocumentMargin(6);
    log_text->setStyleSheet(
        themed(QStringLiteral(
                   "#log_text { background: @NIGHT; color: @SKY_400; border: 1px solid @SLATE_800;"
                   " border-radius: 6px; selection-background-color: @BLUE; }") +
               scrollbar_style()));
    auto* box_margin = new QVBoxLayout;
    box_margin->setContentsMargins(5, 5, 5, 5);
    box_margin->addWidget(log_text);
    // Stretch 1 gives the log box all the height the tool bar leaves.
    page->addLayout(box_margin, 1);

    connect(btn_save_log, &QPushButton::clicked, this, &LogPage::_save_log_file);
    connect(btn_copy_log, &QPushButton::clicked, this, &LogPage::_copy_log_clipboard);
    connect(btn_clear_log, &QPushButton::clicked, this, &LogPage::_clear_log_window);

    // The header is written last because it clears and appends into log_text, which must already
    // exist.
    _set_initial_log_message();
}

void LogPage::relabel() {
    // Before the first frame, the header is rewritten in the new language if the box is empty or
    // shows either header title; rewriting clears the box, so any lines appended after the header
    // go too. Once a frame has arrived, the box keeps its text.
    if (no_frame_yet_()) {
        const QString text = log_text->toPlainText().trimmed();
        if (text.isEmpty() || text.contains(QStringLiteral("CENTRAL DE LOGS")) ||
            text.contains(QStringLiteral("LOG CENTER")))
            _set_initial_log_message();
    }
    set_caption(btn_save_log, t("logs_save_btn"));
    set_caption(btn_copy_log, t("logs_copy_btn"));
    set_caption(btn_clear_log, t("logs_clear_btn"));
    set_caption(auto_save_switch, t("logs_autosave"));
}

QString LogPage::clock_prefix() const {
    return '[' + clock_().toString(QStringLiteral("HH:mm:ss")) + "] ";
}

QString LogPage::_get_initial_log_message() const {
    // Seven pieces joined by line feeds: rule, title, session line with the date and time,
    // description, rule and two empty strings. The empty strings make the text end with two line
    // feeds, one closing the rule and one leaving a blank line before the first appended text.
    const QString now = clock_().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QStringList{RULE,
                       t("log_header_title"),
                       t("log_header_session") + ' ' + now,
                       t("log_header_desc"),
                       RULE,
                       QString(),
                       QString()}
        .join('\n');
}

void LogPage::_set_initial_log_message() {
    // Clearing first leaves appended_ holding only the header and restarts shown_ at zero.
    _clear_log_window();
    _append_log(_get_initial_log_message());
}

void LogPage::_append_log(const QString& text) {
    // The text is recorded even during a burst, so box_text always has it; it is displayed only
    // when no burst is open.
    appended_.push_back(text);
    if (bursts_ == 0) show_appended();
}

void LogPage::show_appended() {
    QTextDocument* doc = log_text->document();
    // The document stays modified only by the user's own edits; appends keep the flag as it was.
    const bool edited = doc->isModified();
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    // Only the texts from index shown_ onward go in, formed together by log_box_form in one
    // insertion; with 5 recorded and 3 shown, texts 3 and 4 are inserted.
    end.insertText(log_box_form(std::span(appended_).subspan(shown_)));
    shown_ = appended_.size();
    doc->setModified(edited);
    QScrollBar* bar = log_text->verticalScrollBar();
    // Moving the scroll bar to its maximum keeps the newest text in view.
    bar->setValue(bar->maximum());
}

void LogPage::_clear_log_window() {
    log_text->clear();
    // Box and record are emptied together so shown_ stays a valid index into appended_. Resetting
    // the modified flag makes box_text read the record again.
    log_text->document()->setModified(false);
    appended_.clear();
    shown_ = 0;
}

LogPage::AppendBurst::AppendBurst(LogPage& page) : page_(page) {
    // Bursts nest: each one raises the count, and appends are only recorded while it is above
    // zero.
    ++page_.bursts_;
}

LogPage::AppendBurst::~AppendBurst() {
    // Only the outermost burst's end shows the gathered texts, and only when some are waiting.
    // With two nested bursts, the inner one's end takes bursts_ from 2 to 1 and shows nothing.
    if (--page_.bursts_ == 0 && page_.shown_ < page_.appended_.size()) page_.show_appended();
}

std::string LogPage::box_text() const {
    // After a user edit the box's read-back text is used; otherwise the recorded pieces are joined
    // as they were appended. Both ways add one closing line feed.
    if (log_text->document()->isModified()) return (log_text->toPlainText() + '\n').toStdString();
    std::string text;
    for (const QString& piece : appended_) text += piece.toStdString();
    return text + '\n';
}

void LogPage::_copy_log_clipboard() {
    // The clipboard gets the same text a save would write, followed by an information message.
    dialogs_.set_clipboard_text(QString::fromStdString(box_text()));
    dialogs_.show_message(this, MessageKind::info, QStringLiteral("Talvori-1"),
                          language_.t("log_all_log_content_copied"));
}

void LogPage::_save_log_file() {
    // The clock's time in yyyyMMdd_HHmmss form goes into the suggested file name; box_text is
    // handed over as a callback rather than as ready text.
    const QString stamp = clock_().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    save_through_dialog(
        dialogs_, this,
        {language_.t("log_save_telemetry_history"),
         {QStringLiteral("Text Files (*.txt)"), QStringLiteral("Log Files (*.log)"),
          QStringLiteral("All Files (*.*)")},
         QStringLiteral("txt"),
         QStringLiteral("talvori1_log_%1.txt").arg(stamp)},
        [this] { return box_text(); }, language_.t("log_log_saved_successfully_to"));
}

bool LogPage::auto_save_on() const {
    return auto_save_switch->isChecked();
}

}  // namespace talvori
