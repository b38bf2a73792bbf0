/*
 * Builds and drives the injector page: a column holding a caption, the propagate check box, the
 * input box, a bar of five buttons, the result caption and the result box. Pasted text is split by
 * frame_lines, and each line is read as hex and decoded under a numbered label. Recording files,
 * picked in a dialog or taken from the resource directory, go through _process_kss_bytes to
 * decode_recording. Each batch reads the propagate box once, holds the intake's burst while it
 * runs, and passes decoded frames to intake_.take only while the box is ticked. Message texts come
 * from state_.pick, so they use the language in force at the click.
 */
#include "gui/injector_page.hpp"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "app/files.hpp"
#include "app/recording_batch.hpp"
#include "decoder/hex.hpp"
#include "decoder/sample_frames.hpp"
#include "gui/check_box.hpp"
#include "gui/emoji_highlighter.hpp"
#include "gui/flow_layout.hpp"
#include "gui/hex_batch.hpp"
#include "gui/style.hpp"

namespace talvori {
namespace {

// Builds from the view's pointer and length, so the view needs no terminating null and may contain
// embedded nulls.
QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Adds w to the page column with margins of its own.
void add_with_margins(QVBoxLayout* column, QWidget* w, int across, int above, int below,
                      int stretch = 0) {
    // The nested layout carries each widget's own margins, since the column itself has none and no
    // spacing.
    auto* margins = new QVBoxLayout;
    margins->setContentsMargins(across, above, across, below);
    margins->addWidget(w);
    // The stretch goes to the nested layout; only the result box passes 1, so it takes the page's
    // spare height.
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
    // The rule is scoped by object name (#name) so that it reaches only this box; the shared
    // scroll bar rules are appended after it.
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

InjectorPage::InjectorPage(WindowState& state, Dialogs& dialogs, FrameIntake intake,
                           QWidget* parent)
    : Page("tab_inject", state, parent), dialogs_(dialogs), intake_(std::move(intake)) {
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
    // The box opens holding REAL_LEOP_FRAME as text, so Decode has something to work on at once.
    inject_entry->setPlainText(qs(REAL_LEOP_FRAME));
    add_with_margins(column, inject_entry, 10, 4, 4);

    auto* bar = new QWidget(this);
    bar->setObjectName("inject_button_bar");
    set_style(bar, "background: transparent;");
    // The buttons sit in a FlowLayout on their own transparent bar, which goes into the column
    // like any other widget.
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

    lbl_inject_res_header = make_caption("lbl_inject_res_header", 11, true, "#38BDF8", this);
    add_with_margins(column, lbl_inject_res_header, 10, 6, 2);

    inject_result = make_box("inject_result", "#080C14", "#E2E8F0", "#1E293B", this);
    inject_result->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The highlighter is attached to the result box's document; no pointer to it is kept here.
    new EmojiHighlighter(inject_result->document());
    add_with_margins(column, inject_result, 10, 4, 4, 1);

    connect(btn_decode, &QPushButton::clicked, this, &InjectorPage::_inject_custom_frame);
    connect(btn_load_kss, &QPushButton::clicked, this, &InjectorPage::_load_kss_file);
    connect(btn_qn5rva, &QPushButton::clicked, this, &InjectorPage::_load_qn5rva_kss);
    // The test and clear buttons only replace the input box's text; nothing is decoded until
    // Decode is clicked.
    connect(btn_load_test, &QPushButton::clicked, this,
            [this] { _set_inject_text(qs(FULL_TEST_FRAME)); });
    connect(btn_clear_inject, &QPushButton::clicked, this, [this] { _set_inject_text({}); });
}

void InjectorPage::relabel() {
    lbl_inject_desc->setText(t("inject_desc"));
    set_caption(chk_propagate, t("inject_propagate"));
    set_caption(btn_decode, t("inject_decode_btn"));
    set_caption(btn_load_kss, t("inject_load_btn"));
    set_caption(btn_qn5rva, t("inject_qn5rva_btn"));
    set_caption(btn_load_test, t("inject_test_btn"));
    set_caption(btn_clear_inject, t("inject_clear_btn"));
    lbl_inject_res_header->setText(t("inject_result_header"));
}

void InjectorPage::_set_inject_text(const QString& hex_str) {
    inject_entry->setPlainText(hex_str);
}

void InjectorPage::_inject_custom_frame() {
    const QString warning_title = state_.pick("Warning", "Aviso");
    // The raw text keeps every character as typed: line and paragraph separators stay line
    // ends, and a no-break space stays what it is.
    const QString text = trim_white_space(inject_entry->document()->toRawText());
    // Empty after trimming means only white space was typed. A text made only of comment lines
    // passes this check and is caught by the next one.
    if (text.isEmpty()) {
        dialogs_.show_message(
            this, MessageKind::warning, warning_title,
            state_.pick("Please paste a hexadecimal frame to decode.",
                        "Por favor, cole um frame hexadecimal para decodificar."));
        return;
    }
    const QStringList lines = frame_lines(text);
    // For example, a text that is just "# note" is not empty but gives no lines.
    if (lines.isEmpty()) {
        dialogs_.show_message(
            this, MessageKind::warning, warning_title,
            state_.pick("No hexadecimal data found.", "Nenhum dado hexadecimal encontrado."));
        return;
    }

    const bool propagate = chk_propagate->isChecked();
    // The local keeps the handle alive until the function returns, which is after the result box
    // is filled. Without propagation no handle is requested.
    const auto burst = propagate ? intake_.burst() : nullptr;
    // The label language is fixed when the batch starts; the third kept line is labelled, for
    // example, "Injector:#3".
    const std::string label_prefix = state_.current_lang == "en" ? "Injector:#" : "Injetor:#";
    QStringList results;
    int decoded = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Numbers count kept lines from 1, so blank or comment lines before a frame do not shift
        // its number.
        const QString n = QString::number(i + 1);
        QString line = lines[i];
        // Spaces inside a line are dropped, so "0A 1B" reads as "0A1B"; other inner white space
        // such as a tab stays and reaches read_hex.
        line.remove(u' ').remove(u'\r');
        const HexResult hex = read_hex(line.toStdString());
        // A bad line is reported and skipped. The rest of the batch still decodes, and decoded
        // counts only the good lines.
        if (!hex.bytes) {
            results.append(state_.pick("[-] Line #", "[-] Linha #") + n +
                           state_.pick(": Invalid hex (", ": Hex inválido (") +
                           QString::fromStdString(hex.error) + ')');
            continue;
        }
        const DecodedFrame record = parse_talvori_frame(*hex.bytes, label_prefix + n.toStdString(),
                                                        std::nullopt, state_.current_lang);
        ++decoded;
        results.append(QString::fromStdString(record.formatted_log));
        // Each good frame goes to the intake as soon as it is decoded, in line order.
        if (propagate) intake_.take(record);
    }

    // For example, three lines with one bad hex give "2 frame(s) processed", followed by the error
    // line and the two logs in line order.
    const QString summary =
        QStringLiteral("⚡ [%1]: %2 %3 %4: %5\n\n")
            .arg(state_.pick("DECODED BATCH", "LOTE DECODIFICADO"))
            .arg(decoded)
            .arg(state_.pick("frame(s) processed.", "frame(s) processado(s)."),
                 state_.pick("Propagate to Dashboard", "Propagar para Dashboard"),
                 propagate ? state_.pick("YES", "SIM") : state_.pick("NO", "NÃO"));
    inject_result->setPlainText(summary + results.join(u'\n'));
}

void InjectorPage::_load_kss_file() {
    const QString path = dialogs_.ask_open_path(
        this, {state_.pick("Select .KSS or RAW recording file",
                           "Selecione o arquivo de gravação .KSS ou RAW"),
               {state_.pick("KSS / Binary Files", "Arquivos KSS / Binários") +
                    QStringLiteral(" (*.kss *.bin *.raw *.txt)"),
                state_.pick("All Files", "Todos os Arquivos") + QStringLiteral(" (*)")},
               {},
               {}});
    // An empty path ends here without any message.
    if (path.isEmpty()) return;
    _process_kss_bytes(path);
}

void InjectorPage::_load_qn5rva_kss() {
    // The path is built from the window's resource directory and REFERENCE_RECORDING.
    const std::filesystem::path path = state_.resource_dir / REFERENCE_RECORDING;
    const QString shown = QString::fromStdString(path.string());
    // The error_code overload keeps exists from throwing; an error reads as false and shows the
    // same not-found box.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        dialogs_.show_message(this, MessageKind::error,
                              state_.pick("File Not Found", "Arquivo Não Encontrado"),
                              state_.pick("File not found:", "Não foi encontrado:") + '\n' + shown);
        return;
    }
    // The path is passed on as a QString, and _process_kss_bytes encodes it back to bytes.
    _process_kss_bytes(shown);
}

void InjectorPage::_process_kss_bytes(const QString& filepath) {
    // QFile::encodeName converts the path to the local file name encoding, so names with non-ASCII
    // characters reach read_file_bytes in the form the file system expects.
    const std::string path = QFile::encodeName(filepath).toStdString();
    // Only the base name appears in the messages and in the loaded-file line.
    const std::string name = base_name(path);
    const FileRead file = read_file_bytes(path);
    if (!file.ok) {
        dialogs_.show_message(this, MessageKind::error,
                              state_.pick("Read Error", "Erro de Leitura"),
                              QString::fromStdString(file.error));
        return;
    }
    const bool propagate = chk_propagate->isChecked();
    // take is passed only while propagating; otherwise decode_recording receives an empty
    // std::function.
    std::shared_ptr<void> burst = propagate ? intake_.burst() : nullptr;
    const std::optional<RecordingBatch> batch =
        decode_recording(name, file.bytes, state_.current_lang, propagate,
                         propagate ? intake_.take : std::function<void(const DecodedFrame&)>{});
    burst.reset();  // the window shows the whole batch before any box opens
    // No batch means the file held no matching frame; the result and input boxes are left
    // unchanged.
    if (!batch) {
        dialogs_.show_message(
            this, MessageKind::warning, state_.pick("No Frame", "Nenhum Frame"),
            state_.pick("No frame with Talvori-1 signature (TL1.0) was detected in file:",
                        "Nenhum frame com assinatura Talvori-1 (TL1.0) foi detectado no arquivo:") +
                '\n' + QString::fromStdString(name));
        return;
    }

    // The result box shows the whole batch text, and the input box gets a "# Loaded file" line and
    // the first frame's hex. A later Decode skips that comment line and decodes only that one
    // frame.
    inject_result->setPlainText(QString::fromStdString(batch->text));
    const QString count = QString::number(batch->frame_count);
    _set_inject_text(state_.pick("# Loaded file:", "# Arquivo carregado:") + ' ' +
                     QString::fromStdString(name) + " (" + count + " frames)\n" +
                     QString::fromStdString(batch->first_frame_hex));

    QString info = count +
                   state_.pick(" Talvori-1 frames successfully extracted from file!",
                               " frames Talvori-1 extraídos com sucesso do arquivo!") +
                   "\n\n";
    if (batch->has_timestamps) {
        // Stamps stay in force until the next one, so only frames before the first stamp lack
        // one: the last frame always has it, the first may not.
        const auto stamp = [&](const std::optional<RxTime>& ts) {
            return ts ? QString::fromStdString(format_time_utc(*ts))
                      : state_.pick("(no time stamp before the first time-stamp record)",
                                    "(sem horário antes do primeiro registro de horário)");
        };
        info +=
            state_.pick("⏱️ Captured pass period:", "⏱️ Período da passagem capturada:") +
            '\n' + state_.pick("From: ", "De:  ") + stamp(batch->first_ts) + '\n' +
            state_.pick("To:   ", "Até: ") + stamp(batch->last_ts) + "\n\n";
    }
    info += propagate ? state_.pick(
                            "Frames have been propagated to Dashboard, Plots and Sensors with "
                            "their real timestamps.",
                            "Os frames foram propagados para o Dashboard, Gráficos e Sensores "
                            "com seus horários reais.")
                      : state_.pick(
                            "Data has been displayed below in the Injector tab (propagation "
                            "option is unchecked).",
                            "Os dados foram exibidos abaixo na aba de Testes (a opção de "
                            "propagar está desmarcada).");
    // This box opens only after both boxes are filled and the burst has ended.
    dialogs_.show_message(this, MessageKind::info,
                          state_.pick("Decoded Batch", "Lote Decodificado"), info);
}

}  // namespace talvori
