/*
 * Builds the injector page and runs its two ways of decoding. Typed hex lines are decoded at once
 * on the window thread. A recording is handed to a RecordingLoad, whose worker decodes it while a
 * single-shot timer polls it. Each poll takes queued records into the intake under an open burst
 * and refreshes the progress at most every SHOW_PERIOD_MS; once the worker has ended, _finish_load
 * restores the widgets through _end_load and reports by outcome. A non-null load_ marks a load
 * under way.
 */
#include "injector_page.hpp"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <filesystem>

#include "builtin_frames.hpp"
#include "buttons.hpp"
#include "check_box.hpp"
#include "emoji_highlighter.hpp"
#include "emoji_text.hpp"
#include "files.hpp"
#include "flow_layout.hpp"
#include "hex.hpp"
#include "injector_input.hpp"
#include "injector_texts.hpp"
#include "labels.hpp"
#include "palette.hpp"
#include "qt_text.hpp"
#include "recording_batch.hpp"
#include "recording_load.hpp"
#include "scroll_page.hpp"
#include "style.hpp"
#include "tight_layout.hpp"

namespace talvori {
namespace {

// How often the page looks at a running load: often enough for a smooth progress bar.
constexpr int LOAD_POLL_MS = 40;
// The batch text goes into the result box this many bytes at a time.
constexpr std::size_t SHOWN_PIECE = std::size_t{1} << 16;

// Adds w to the page column with margins of its own.
void add_with_margins(QVBoxLayout* column, QWidget* w, int across, int above, int below,
                      int stretch = 0) {
    // A nested layout holds the margins, so each widget gets its own spacing inside the shared
    // column.
    auto* margins = new QVBoxLayout;
    margins->setContentsMargins(across, above, across, below);
    margins->addWidget(w);
    column->addLayout(margins, stretch);
}

QPlainTextEdit* make_box(const char* name, const char* background, const char* text,
                         const char* border, QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setFont(mono_font(11));
    // The selector names the box by its object name, so the rule reaches only this box; the scroll
    // bar style is appended to the same sheet.
    box->setStyleSheet(
        themed(QStringLiteral("#%1 { background: %2; color: %3; border: 1px solid %4;"
                              " border-radius: 6px; selection-background-color: @BLUE;"
                              " }")
                   .arg(name, background, text, border) +
               scrollbar_style()));
    return box;
}

// The page's buttons: 11-pixel captions.
QPushButton* make_page_button(const char* name, const char* colour, const char* hover, int width,
                              bool bold, QWidget* parent) {
    return make_button(
        name, {.colour = colour, .hover = hover, .min_width = width, .font_px = 11, .bold = bold},
        parent);
}

}  // namespace

InjectorPage::InjectorPage(const Language& language, Dialogs& dialogs, FrameIntake intake,
                           QWidget* parent)
    : Page("tab_inject", language, parent), dialogs_(dialogs), intake_(std::move(intake)) {
    auto* column = tight_layout<QVBoxLayout>(this);

    lbl_inject_desc = make_label("lbl_inject_desc", 12, false, colour::SLATE_400, this);
    lbl_inject_desc->setWordWrap(true);
    add_with_margins(column, lbl_inject_desc, 10, 6, 2);

    chk_propagate = new CheckBox(QColor(colour::SKY_600), QColor(colour::SKY_400), this);
    chk_propagate->setObjectName("chk_propagate");
    chk_propagate->setFont(ui_font(11, true));
    add_with_margins(column, chk_propagate, 10, 0, 4);

    inject_entry =
        make_box("inject_entry", colour::SLATE_800, colour::TEXT, colour::SLATE_700, this);
    inject_entry->setFixedHeight(115);
    // The box opens with the built-in real frame, so Decode works without pasting anything first.
    inject_entry->setPlainText(qs(REAL_LEOP_FRAME));
    add_with_margins(column, inject_entry, 10, 4, 4);

    QWidget* bar = make_transparent("inject_button_bar", this);
    auto* buttons = new FlowLayout(bar, 6);
    buttons->setContentsMargins(3, 0, 3, 0);
    btn_decode = make_page_button("btn_decode", colour::SKY_600, colour::SKY_700, 160, true, bar);
    btn_load_kss =
        make_page_button("btn_load_kss", colour::EMERALD_600, colour::EMERALD_700, 160, true, bar);
    btn_qn5rva =
        make_page_button("btn_qn5rva", colour::SLATE_800, colour::SLATE_700, 0, false, bar);
    btn_load_test =
        make_page_button("btn_load_test", colour::SLATE_800, colour::SLATE_700, 0, false, bar);
    btn_clear_inject =
        make_page_button("btn_clear_inject", colour::SLATE_600, colour::SLATE_500, 65, false, bar);
    for (QPushButton* b : {btn_decode, btn_load_kss, btn_qn5rva, btn_load_test, btn_clear_inject})
        buttons->addWidget(b, {});
    add_with_margins(column, bar, 7, 4, 4);

    load_row = new QWidget(this);
    load_row->setObjectName("inject_load_row");
    auto* load_layout = tight_layout<QHBoxLayout>(load_row);
    load_layout->setSpacing(6);
    inject_progress = new QProgressBar(load_row);
    inject_progress->setObjectName("inject_progress");
    inject_progress->setFont(ui_font(11, false));
    inject_progress->setFixedHeight(BUTTON_HEIGHT);
    inject_progress->setAlignment(Qt::AlignCenter);
    inject_progress->setStyleSheet(themed(
        QStringLiteral("#inject_progress { background: @SLATE_800; color: @SLATE_200; border: 1px "
                       "solid @SLATE_700;"
                       " border-radius: 6px; } #inject_progress::chunk { background: @SKY_700;"
                       " border-radius: 5px; }")));
    btn_cancel_load =
        make_page_button("btn_cancel_load", colour::RED_700, colour::RED_800, 110, true, load_row);
    load_layout->addWidget(inject_progress, 1);
    load_layout->addWidget(btn_cancel_load);
    // Hidden until a recording load starts; _end_load hides it again.
    load_row->hide();
    add_with_margins(column, load_row, 10, 2, 2);

    lbl_inject_res_header = make_label("lbl_inject_res_header", 11, true, colour::SKY_400, this);
    add_with_margins(column, lbl_inject_res_header, 10, 6, 2);

    inject_result =
        make_box("inject_result", colour::NIGHT, colour::SLATE_200, colour::SLATE_800, this);
    inject_result->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Parented to the result box's document, which owns it.
    result_emoji_ = new EmojiHighlighter(inject_result->document());
    add_with_margins(column, inject_result, 10, 4, 4, 1);

    connect(btn_decode, &QPushButton::clicked, this, &InjectorPage::_inject_custom_frame);
    connect(btn_load_kss, &QPushButton::clicked, this, &InjectorPage::_load_kss_file);
    connect(btn_qn5rva, &QPushButton::clicked, this, &InjectorPage::_load_qn5rva_kss);
    connect(btn_load_test, &QPushButton::clicked, this,
            [this] { _set_inject_text(qs(FULL_TEST_FRAME)); });
    connect(btn_clear_inject, &QPushButton::clicked, this, [this] { _set_inject_text({}); });
    // Cancelling does not end the load here. The button is disabled and cancel_asked_ makes later
    // polls drop queued records. The worker is asked to stop, and the open burst closes so that
    // frames taken so far are drawn. A poll is then queued at once so the end is seen soon.
    connect(btn_cancel_load, &QPushButton::clicked, this, [this] {
        btn_cancel_load->setEnabled(false);
        cancel_asked_ = true;
        load_->cancel();
        burst_.reset();  // what was taken in before the cancel shows now
        poll_timer_.start(0);
    });
    // Each poll starts the next one itself, with a delay set by how full the queue was, so polls
    // never overlap.
    poll_timer_.setSingleShot(true);
    connect(&poll_timer_, &QTimer::timeout, this, &InjectorPage::_poll_load);
}

// A load still running stops before the page goes.
InjectorPage::~InjectorPage() = default;

void InjectorPage::relabel() {
    lbl_inject_desc->setText(t("inject_desc"));
    set_caption(chk_propagate, t("inject_propagate"));
    set_caption(btn_decode, t("inject_decode_btn"));
    set_caption(btn_load_kss, t("inject_load_btn"));
    set_caption(btn_qn5rva, t("inject_qn5rva_btn"));
    set_caption(btn_load_test, t("inject_test_btn"));
    set_caption(btn_clear_inject, t("inject_clear_btn"));
    lbl_inject_res_header->setText(t("inject_result_header"));
    set_caption(btn_cancel_load, t("inject_cancel"));
}

void InjectorPage::_set_inject_text(const QString& hex_str) {
    inject_entry->setPlainText(hex_str);
}

void InjectorPage::_inject_custom_frame() {
    const std::string& lang = language_.current_lang;
    // The raw text keeps every character as typed: line and paragraph separators stay line
    // ends, and a no-break space stays what it is.
    const QString text = inject_entry->document()->toRawText();
    // A blank text gets a different warning from one whose lines are all comments; the latter
    // passes here and stops at lines.empty().
    if (trim_white_space(text).isEmpty()) {
        dialogs_.show_message(this, MessageKind::warning, t("inject_warning_title"),
                              t("inject_please_paste_a_hexadecimal"));
        return;
    }
    const std::vector<FrameLine> lines = frame_lines(text);
    if (lines.empty()) {
        dialogs_.show_message(this, MessageKind::warning, t("inject_warning_title"),
                              t("inject_no_hexadecimal_data_found"));
        return;
    }

    const bool propagate = chk_propagate->isChecked();
    // The burst stays held until this method returns, so the window draws the whole typed batch
    // once; without the option none is opened.
    const auto burst = propagate ? intake_.burst() : nullptr;
    QStringList results;
    int decoded = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FrameLine& line = lines[i];
        // Blanks are the reader's to skip, so that errors name the column as typed.
        const HexResult hex = read_hex(
            line.text.toStdString(),
            {static_cast<std::size_t>(line.line), static_cast<std::size_t>(line.first_column)});
        // A bad line is reported and skipped, and the rest still decode; decoded counts only the
        // lines that parsed.
        if (!hex.bytes) {
            results.append(qs(invalid_hex_line(lang, i + 1, hex.error)));
            continue;
        }
        const DecodedFrame record = parse_talvori_frame(
            *hex.bytes, std::string(talvori::t(lang, "inject_frame_label")) + std::to_string(i + 1),
            std::nullopt, lang);
        ++decoded;
        results.append(QString::fromStdString(record.formatted_log));
        if (propagate) intake_.take(record);
    }
    // The summary ends in two line feeds, so the reports start after a blank line.
    inject_result->setPlainText(qs(typed_batch_summary(lang, decoded, propagate)) +
                                results.join(u'\n'));
}

void InjectorPage::_load_kss_file() {
    const QString path = dialogs_.ask_open_path(
        this, {t("inject_select_kss_or_raw"),
               {t("inject_kss_binary_files") +
                    QStringLiteral(" (*.kss *.bin *.raw *.txt *.wav *.flac *.ogg *.opus)"),
                t("inject_all_files") + QStringLiteral(" (*)")},
               {},
               {}});
    // An empty path means the dialog was dismissed.
    if (path.isEmpty()) return;
    _process_kss_bytes(path);
}

void InjectorPage::_load_qn5rva_kss() {
    const std::filesystem::path path = resource_dir / REFERENCE_RECORDING;
    std::error_code ec;
    // The error-code overload does not throw; a file system error is treated as not found.
    if (!std::filesystem::exists(path, ec)) {
        const std::string& lang = language_.current_lang;
        dialogs_.show_message(this, MessageKind::error, t("inject_not_found_title"),
                              qs(file_not_found(lang, path.string())));
        return;
    }
    _process_kss_bytes(QString::fromStdString(path.string()));
}

void InjectorPage::_process_kss_bytes(const QString& filepath) {
    // One load at a time: a request while load_ is set is ignored without a message.
    if (load_) return;
    // encodeName gives the path in the local 8-bit file name encoding.
    const std::string path = QFile::encodeName(filepath).toStdString();
    // The propagate option and the language hold for the whole load.
    load_ = std::make_unique<RecordingLoad>(
        RecordingRequest{path, base_name(path), language_.current_lang, chk_propagate->isChecked(),
                         intake_.monitor});
    // Test and clear stay enabled; they only change the input box.
    for (QPushButton* b : {btn_decode, btn_load_kss, btn_qn5rva}) b->setEnabled(false);
    btn_cancel_load->setEnabled(true);
    inject_progress->setRange(0, 0);  // busy until the size is known
    inject_progress->setFormat({});
    load_row->show();
    // Reset for each load, so a cancel of an earlier load does not drop this load's records.
    cancel_asked_ = false;
    // Started now, so the first refresh comes SHOW_PERIOD_MS into the load.
    since_shown_.start();
    poll_timer_.start(LOAD_POLL_MS);
}

void InjectorPage::_poll_load() {
    // Looked at first: once the worker has ended, every record it made is already queued.
    const bool ended = load_->finished();
    // Records are taken even after a cancel and then dropped, so the queue is drained either way.
    const std::vector<DecodedFrame> records = load_->take_records();
    if (!records.empty() && !cancel_asked_) {
        // A burst opens on the first records and stays open across polls until the next refresh
        // closes it.
        if (!burst_) burst_ = intake_.burst();
        for (const DecodedFrame& record : records) intake_.take(record);
    }
    // Closing the burst lets the window draw what the taken frames changed. With 40 ms polls,
    // elapsed first reaches 100 ms at the third poll, so a burst spans about three polls.
    if (ended || since_shown_.elapsed() >= SHOW_PERIOD_MS) {
        burst_.reset();
        show_progress();
        since_shown_.restart();
    }
    if (ended) {
        _finish_load();
    } else {
        // A full queue is taken again as soon as the window has handled its other events.
        poll_timer_.start(records.size() == RECORD_QUEUE_LIMIT ? 0 : LOAD_POLL_MS);
    }
}

// Once the frame count is known, the bar counts frames decoded. Before that, it shows bytes read
// in thousandths: 250000 of 1000000 bytes gives 250. With neither known, the bar stays as it was,
// busy from the start.
void InjectorPage::show_progress() {
    const RecordingProgress p = load_->progress();
    if (p.frame_count > 0) {
        inject_progress->setRange(0, static_cast<int>(p.frame_count));
        inject_progress->setValue(static_cast<int>(p.decoded));
        inject_progress->setFormat(t("inject_decoding_frame_v_of"));
    } else if (p.size > 0) {
        inject_progress->setRange(0, 1000);
        // Multiplying before dividing keeps whole thousandths; dividing first would give 0 until
        // the last byte.
        inject_progress->setValue(static_cast<int>(p.bytes_read * 1000 / p.size));
        inject_progress->setFormat(t("inject_reading_the_file_p"));
    }
}

// Moving load_ out leaves it null, so loading() turns false and a new load may start; the caller
// decides whether the RecordingLoad lives on for a report.
std::unique_ptr<RecordingLoad> InjectorPage::_end_load() {
    poll_timer_.stop();
    burst_.reset();
    load_row->hide();
    for (QPushButton* b : {btn_decode, btn_load_kss, btn_qn5rva}) b->setEnabled(true);
    return std::move(load_);
}

void InjectorPage::stop_load() {
    // The returned load is discarded, so its RecordingLoad is destroyed before this returns.
    _end_load();
}

void InjectorPage::_finish_load() {
    // Kept alive as a local through the report, since outcome and request are references into it.
    const std::unique_ptr<RecordingLoad> load = _end_load();
    const RecordingOutcome& outcome = load->outcome();
    const std::string& name = load->request().base_name;
    const std::string& lang = language_.current_lang;
    switch (outcome.end) {
        case RecordingOutcome::End::read_error:
            dialogs_.show_message(this, MessageKind::error, t("inject_read_error_title"),
                                  QString::fromStdString(outcome.error));
            return;
        case RecordingOutcome::End::no_frame:
            dialogs_.show_message(this, MessageKind::warning, t("inject_no_frame_title"),
                                  qs(no_frame_in(lang, name)));
            return;
        case RecordingOutcome::End::cancelled: {
            // First, where the box opens: what was decoded before the cancel follows.
            const std::size_t decoded = outcome.batch ? outcome.batch->decoded : 0;
            QString text = qs(load_cancelled(lang, name, decoded));
            if (outcome.batch) {
                _show_batch(text + "\n\n", *outcome.batch);
            } else {
                inject_result->setPlainText(text);
            }
            return;
        }
        case RecordingOutcome::End::done:
            // The propagate value reported is the one in the request, fixed when the load began.
            _report_recording(name, load->request().propagate, *outcome.batch);
            return;
    }
}

void InjectorPage::_show_batch(const QString& head, const RecordingBatch& batch) {
    // The reports go in piece by piece, never held whole once more beside the box's own copy,
    // and with the document's signals held back: the emoji highlighter would otherwise lay out
    // every line of them. Only the lines with an emoji are highlighted, afterwards.
    inject_result->setPlainText(head);
    QTextDocument* const document = inject_result->document();
    // The head's last block is where the batch text continues, so the emoji scan starts from it.
    const int first_block = document->blockCount() - 1;
    {
        const QSignalBlocker quiet(document);
        // Undo is turned off while inserting, so the document keeps no undo record of the batch;
        // the earlier setting is restored after.
        const bool undo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        const std::string_view text = batch.text;
        for (std::size_t at = 0; at < text.size();) {
            // Example: a 3-byte character at bytes 65535 to 65537 and a cut at 65536 lands on a
            // continuation byte, so the cut backs up to 65535 and the character goes whole into
            // the next piece.
            std::size_t cut = std::min(text.size(), at + SHOWN_PIECE);
            // Never inside a character: back to the first byte of one.
            while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                --cut;
            end.insertText(qs(text.substr(at, cut - at)));
            at = cut;
        }
        if (batch.decoded > SHOWN_REPORTS)
            end.insertText(
                qs(more_frames_decoded(language_.current_lang, batch.decoded - SHOWN_REPORTS)));
        document->setUndoRedoEnabled(undo);
    }
    // With signals blocked, the highlighter saw none of the inserted text, so each block holding
    // an emoji is rehighlighted here; the inner scan stops at the first emoji.
    for (QTextBlock block = document->findBlockByNumber(first_block); block.isValid();
         block = block.next()) {
        const QString line = block.text();
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (emoji_run_at(line, i) > 0) {
                result_emoji_->rehighlightBlock(block);
                break;
            }
        }
    }
}

void InjectorPage::_report_recording(const std::string& name, bool propagate,
                                     const RecordingBatch& batch) {
    const std::string& lang = language_.current_lang;
    _show_batch({}, batch);
    _set_inject_text(qs(loaded_file_input(lang, name, batch.frame_count, batch.first_frame_hex)));
    dialogs_.show_message(
        this, MessageKind::info, t("inject_batch_title"),
        qs(loaded_batch_message(lang, {batch.frame_count, batch.has_timestamps, batch.first_ts,
                                       batch.last_ts, propagate})));
}

}  // namespace talvori
