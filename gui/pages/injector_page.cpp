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
#include "check_box.hpp"
#include "emoji_highlighter.hpp"
#include "emoji_text.hpp"
#include "files.hpp"
#include "flow_layout.hpp"
#include "hex.hpp"
#include "injector_input.hpp"
#include "recording_batch.hpp"
#include "recording_load.hpp"
#include "style.hpp"

namespace talvori {
namespace {

// How often the page looks at a running load: often enough for a smooth progress bar.
constexpr int LOAD_POLL_MS = 40;
// The batch text goes into the result box this many bytes at a time.
constexpr std::size_t SHOWN_PIECE = std::size_t{1} << 16;

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Adds w to the page column with margins of its own.
void add_with_margins(QVBoxLayout* column, QWidget* w, int across, int above, int below,
                      int stretch = 0) {
    auto* margins = new QVBoxLayout;
    margins->setContentsMargins(across, above, across, below);
    margins->addWidget(w);
    column->addLayout(margins, stretch);
}

QLabel* make_caption(const char* name, int px, bool bold, const char* colour, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(ui_font(px, bold));
    set_style(label, QStringLiteral("color: %1; background: transparent;").arg(colour));
    return label;
}

QPlainTextEdit* make_box(const char* name, const char* background, const char* text,
                         const char* border, QWidget* parent) {
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setFont(mono_font(11));
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; color: %3; border: 1px solid %4;"
                                      " border-radius: 6px; selection-background-color: #1F6AA5;"
                                      " }")
                           .arg(name, background, text, border) +
                       scrollbar_style());
    return box;
}

QPushButton* make_button(const char* name, const char* colour, const char* hover, int width,
                         bool bold, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    size_button(button, width, BUTTON_HEIGHT);
    button->setFont(ui_font(11, bold));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(button_style(colour, hover));
    return button;
}

}  // namespace

InjectorPage::InjectorPage(const Language& language, Dialogs& dialogs, FrameIntake intake,
                           QWidget* parent)
    : Page("tab_inject", language, parent), dialogs_(dialogs), intake_(std::move(intake)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    lbl_inject_desc = make_caption("lbl_inject_desc", 12, false, "#94A3B8", this);
    lbl_inject_desc->setWordWrap(true);
    add_with_margins(column, lbl_inject_desc, 10, 6, 2);

    chk_propagate = new CheckBox(QColor("#0284C7"), QColor("#38BDF8"), this);
    chk_propagate->setObjectName("chk_propagate");
    chk_propagate->setFont(ui_font(11, true));
    add_with_margins(column, chk_propagate, 10, 0, 4);

    inject_entry = make_box("inject_entry", "#1E293B", TEXT_COLOUR, "#334155", this);
    inject_entry->setFixedHeight(115);
    inject_entry->setPlainText(qs(REAL_LEOP_FRAME));
    add_with_margins(column, inject_entry, 10, 4, 4);

    auto* bar = new QWidget(this);
    bar->setObjectName("inject_button_bar");
    set_style(bar, "background: transparent;");
    auto* buttons = new FlowLayout(bar, 6);
    buttons->setContentsMargins(3, 0, 3, 0);
    btn_decode = make_button("btn_decode", "#0284C7", "#0369A1", 160, true, bar);
    btn_load_kss = make_button("btn_load_kss", "#059669", "#047857", 160, true, bar);
    btn_qn5rva = make_button("btn_qn5rva", "#1E293B", "#334155", 0, false, bar);
    btn_load_test = make_button("btn_load_test", "#1E293B", "#334155", 0, false, bar);
    btn_clear_inject = make_button("btn_clear_inject", "#475569", "#64748B", 65, false, bar);
    for (QPushButton* b : {btn_decode, btn_load_kss, btn_qn5rva, btn_load_test, btn_clear_inject})
        buttons->addWidget(b, {});
    add_with_margins(column, bar, 7, 4, 4);

    load_row = new QWidget(this);
    load_row->setObjectName("inject_load_row");
    auto* load_layout = new QHBoxLayout(load_row);
    load_layout->setContentsMargins(0, 0, 0, 0);
    load_layout->setSpacing(6);
    inject_progress = new QProgressBar(load_row);
    inject_progress->setObjectName("inject_progress");
    inject_progress->setFont(ui_font(11, false));
    inject_progress->setFixedHeight(BUTTON_HEIGHT);
    inject_progress->setAlignment(Qt::AlignCenter);
    inject_progress->setStyleSheet(QStringLiteral(
        "#inject_progress { background: #1E293B; color: #E2E8F0; border: 1px solid #334155;"
        " border-radius: 6px; } #inject_progress::chunk { background: #0369A1;"
        " border-radius: 5px; }"));
    btn_cancel_load = make_button("btn_cancel_load", "#B91C1C", "#991B1B", 110, true, load_row);
    load_layout->addWidget(inject_progress, 1);
    load_layout->addWidget(btn_cancel_load);
    load_row->hide();
    add_with_margins(column, load_row, 10, 2, 2);

    lbl_inject_res_header = make_caption("lbl_inject_res_header", 11, true, "#38BDF8", this);
    add_with_margins(column, lbl_inject_res_header, 10, 6, 2);

    inject_result = make_box("inject_result", "#080C14", "#E2E8F0", "#1E293B", this);
    inject_result->setLineWrapMode(QPlainTextEdit::NoWrap);
    result_emoji_ = new EmojiHighlighter(inject_result->document());
    add_with_margins(column, inject_result, 10, 4, 4, 1);

    connect(btn_decode, &QPushButton::clicked, this, &InjectorPage::_inject_custom_frame);
    connect(btn_load_kss, &QPushButton::clicked, this, &InjectorPage::_load_kss_file);
    connect(btn_qn5rva, &QPushButton::clicked, this, &InjectorPage::_load_qn5rva_kss);
    connect(btn_load_test, &QPushButton::clicked, this,
            [this] { _set_inject_text(qs(FULL_TEST_FRAME)); });
    connect(btn_clear_inject, &QPushButton::clicked, this, [this] { _set_inject_text({}); });
    connect(btn_cancel_load, &QPushButton::clicked, this, [this] {
        btn_cancel_load->setEnabled(false);
        load_->cancel();
    });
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
    set_caption(btn_cancel_load, language_.pick("Cancel", "Cancelar"));
}

void InjectorPage::_set_inject_text(const QString& hex_str) {
    inject_entry->setPlainText(hex_str);
}

void InjectorPage::_inject_custom_frame() {
    const QString warning_title = language_.pick("Warning", "Aviso");
    // The raw text keeps every character as typed: line and paragraph separators stay line
    // ends, and a no-break space stays what it is.
    const QString text = inject_entry->document()->toRawText();
    if (trim_white_space(text).isEmpty()) {
        dialogs_.show_message(
            this, MessageKind::warning, warning_title,
            language_.pick("Please paste a hexadecimal frame to decode.",
                           "Por favor, cole um frame hexadecimal para decodificar."));
        return;
    }
    const std::vector<FrameLine> lines = frame_lines(text);
    if (lines.empty()) {
        dialogs_.show_message(
            this, MessageKind::warning, warning_title,
            language_.pick("No hexadecimal data found.", "Nenhum dado hexadecimal encontrado."));
        return;
    }

    const bool propagate = chk_propagate->isChecked();
    const auto burst = propagate ? intake_.burst() : nullptr;
    const std::string label_prefix = language_.current_lang == "en" ? "Injector:#" : "Injetor:#";
    QStringList results;
    int decoded = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString n = QString::number(i + 1);
        const FrameLine& line = lines[i];
        // Blanks are the reader's to skip, so that errors name the column as typed.
        const HexResult hex = read_hex(
            line.text.toStdString(),
            {static_cast<std::size_t>(line.line), static_cast<std::size_t>(line.first_column)});
        if (!hex.bytes) {
            results.append(language_.pick("[-] Line #", "[-] Linha #") + n +
                           language_.pick(": Invalid hex (", ": Hex inválido (") +
                           QString::fromStdString(hex.error) + ')');
            continue;
        }
        const DecodedFrame record = parse_talvori_frame(*hex.bytes, label_prefix + n.toStdString(),
                                                        std::nullopt, language_.current_lang);
        ++decoded;
        results.append(QString::fromStdString(record.formatted_log));
        if (propagate) intake_.take(record);
    }

    const QString summary =
        QStringLiteral("⚡ [%1]: %2 %3 %4: %5\n\n")
            .arg(language_.pick("DECODED BATCH", "LOTE DECODIFICADO"))
            .arg(decoded)
            .arg(language_.pick("frame(s) processed.", "frame(s) processado(s)."),
                 language_.pick("Propagate to Dashboard", "Propagar para Dashboard"),
                 propagate ? language_.pick("YES", "SIM") : language_.pick("NO", "NÃO"));
    inject_result->setPlainText(summary + results.join(u'\n'));
}

void InjectorPage::_load_kss_file() {
    const QString path = dialogs_.ask_open_path(
        this, {language_.pick("Select .KSS or RAW recording file",
                              "Selecione o arquivo de gravação .KSS ou RAW"),
               {language_.pick("KSS / Binary Files", "Arquivos KSS / Binários") +
                    QStringLiteral(" (*.kss *.bin *.raw *.txt)"),
                language_.pick("All Files", "Todos os Arquivos") + QStringLiteral(" (*)")},
               {},
               {}});
    if (path.isEmpty()) return;
    _process_kss_bytes(path);
}

void InjectorPage::_load_qn5rva_kss() {
    const std::filesystem::path path = resource_dir / REFERENCE_RECORDING;
    const QString shown = QString::fromStdString(path.string());
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        dialogs_.show_message(
            this, MessageKind::error, language_.pick("File Not Found", "Arquivo Não Encontrado"),
            language_.pick("File not found:", "Não foi encontrado:") + '\n' + shown);
        return;
    }
    _process_kss_bytes(shown);
}

void InjectorPage::_process_kss_bytes(const QString& filepath) {
    if (load_) return;
    const std::string path = QFile::encodeName(filepath).toStdString();
    // The propagate option and the language hold for the whole load.
    load_ = std::make_unique<RecordingLoad>(RecordingRequest{
        path, base_name(path), language_.current_lang, chk_propagate->isChecked()});
    for (QPushButton* b : {btn_decode, btn_load_kss, btn_qn5rva}) b->setEnabled(false);
    btn_cancel_load->setEnabled(true);
    inject_progress->setRange(0, 0);  // busy until the size is known
    inject_progress->setFormat({});
    load_row->show();
    poll_timer_.start(LOAD_POLL_MS);
}

void InjectorPage::_poll_load() {
    // Looked at first: once the worker has ended, every record it made is already queued.
    const bool ended = load_->finished();
    const std::vector<DecodedFrame> records = load_->take_records();
    if (!records.empty()) {
        const auto burst = intake_.burst();
        for (const DecodedFrame& record : records) intake_.take(record);
    }
    const RecordingProgress p = load_->progress();
    if (p.frame_count > 0) {
        inject_progress->setRange(0, static_cast<int>(p.frame_count));
        inject_progress->setValue(static_cast<int>(p.decoded));
        inject_progress->setFormat(
            language_.pick("Decoding frame %v of %m", "Decodificando frame %v de %m"));
    } else if (p.size > 0) {
        inject_progress->setRange(0, 1000);
        inject_progress->setValue(static_cast<int>(p.bytes_read * 1000 / p.size));
        inject_progress->setFormat(language_.pick("Reading the file: %p%", "Lendo o arquivo: %p%"));
    }
    if (ended) {
        _finish_load();
    } else {
        // A full queue is taken again as soon as the window has handled its other events.
        poll_timer_.start(records.size() == RECORD_QUEUE_LIMIT ? 0 : LOAD_POLL_MS);
    }
}

std::unique_ptr<RecordingLoad> InjectorPage::_end_load() {
    poll_timer_.stop();
    load_row->hide();
    for (QPushButton* b : {btn_decode, btn_load_kss, btn_qn5rva}) b->setEnabled(true);
    return std::move(load_);
}

void InjectorPage::stop_load() {
    _end_load();
}

void InjectorPage::_finish_load() {
    const std::unique_ptr<RecordingLoad> load = _end_load();
    const RecordingOutcome& outcome = load->outcome();
    const QString name = QString::fromStdString(load->request().base_name);
    switch (outcome.end) {
        case RecordingOutcome::End::read_error:
            dialogs_.show_message(this, MessageKind::error,
                                  language_.pick("Read Error", "Erro de Leitura"),
                                  QString::fromStdString(outcome.error));
            return;
        case RecordingOutcome::End::no_frame:
            dialogs_.show_message(
                this, MessageKind::warning, language_.pick("No Frame", "Nenhum Frame"),
                language_.pick("No frame with Talvori-1 signature (TL1.0) was detected in file:",
                               "Nenhum frame com assinatura Talvori-1 (TL1.0) foi detectado no "
                               "arquivo:") +
                    '\n' + name);
            return;
        case RecordingOutcome::End::cancelled: {
            // First, where the box opens: what was decoded before the cancel follows.
            const std::size_t decoded = outcome.batch ? outcome.batch->decoded : 0;
            QString text =
                QStringLiteral("⛔ [%1]: %2 (%3 %4)")
                    .arg(language_.pick("LOAD CANCELLED", "CARREGAMENTO CANCELADO"), name)
                    .arg(decoded)
                    .arg(language_.pick("frame(s) decoded", "frame(s) decodificado(s)"));
            if (outcome.batch) {
                _show_batch(text + "\n\n", *outcome.batch);
            } else {
                inject_result->setPlainText(text);
            }
            return;
        }
        case RecordingOutcome::End::done:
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
    const int first_block = document->blockCount() - 1;
    {
        const QSignalBlocker quiet(document);
        const bool undo = document->isUndoRedoEnabled();
        document->setUndoRedoEnabled(false);
        QTextCursor end(document);
        end.movePosition(QTextCursor::End);
        const std::string_view text = batch.text;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t cut = std::min(text.size(), at + SHOWN_PIECE);
            // Never inside a character: back to the first byte of one.
            while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                --cut;
            end.insertText(qs(text.substr(at, cut - at)));
            at = cut;
        }
        if (batch.decoded > SHOWN_REPORTS) {
            end.insertText(
                QStringLiteral("\n\n➕ %1 %2")
                    .arg(batch.decoded - SHOWN_REPORTS)
                    .arg(language_.pick("more frame(s) decoded; the reports above are those of "
                                        "the first 2000.",
                                        "frame(s) decodificado(s) a mais; os relatórios acima "
                                        "são os dos primeiros 2000.")));
        }
        document->setUndoRedoEnabled(undo);
    }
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

void InjectorPage::_report_recording(const QString& name, bool propagate,
                                     const RecordingBatch& batch) {
    _show_batch({}, batch);
    const QString count = QString::number(batch.frame_count);
    _set_inject_text(language_.pick("# Loaded file:", "# Arquivo carregado:") + ' ' + name + " (" +
                     count + " frames)\n" + QString::fromStdString(batch.first_frame_hex));

    QString info = count +
                   language_.pick(" Talvori-1 frames successfully extracted from file!",
                                  " frames Talvori-1 extraídos com sucesso do arquivo!") +
                   "\n\n";
    if (batch.has_timestamps) {
        // Stamps stay in force until the next one, so only frames before the first stamp lack
        // one: the last frame always has it, the first may not.
        const auto stamp = [&](const std::optional<RxTime>& ts) {
            return ts ? QString::fromStdString(format_time_utc(*ts))
                      : language_.pick("(no time stamp before the first time-stamp record)",
                                       "(sem horário antes do primeiro registro de horário)");
        };
        info += language_.pick("⏱️ Captured pass period:",
                               "⏱️ Período da passagem capturada:") +
                '\n' + language_.pick("From: ", "De:  ") + stamp(batch.first_ts) + '\n' +
                language_.pick("To:   ", "Até: ") + stamp(batch.last_ts) + "\n\n";
    }
    info += propagate ? language_.pick(
                            "Frames have been propagated to Dashboard, Plots and Sensors with "
                            "their real timestamps.",
                            "Os frames foram propagados para o Dashboard, Gráficos e Sensores "
                            "com seus horários reais.")
                      : language_.pick(
                            "Data has been displayed below in the Injector tab (propagation "
                            "option is unchecked).",
                            "Os dados foram exibidos abaixo na aba de Testes (a opção de "
                            "propagar está desmarcada).");
    dialogs_.show_message(this, MessageKind::info,
                          language_.pick("Decoded Batch", "Lote Decodificado"), info);
}

}  // namespace talvori
