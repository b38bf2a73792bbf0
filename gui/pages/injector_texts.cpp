#include "injector_texts.hpp"

#include <fmt/format.h>

#include "pick.hpp"
#include "time_text.hpp"

namespace talvori {

InjectorTexts injector_texts(std::string_view lang) {
    return {
        .cancel = pick(lang, "Cancel", "Cancelar"),
        .warning_title = pick(lang, "Warning", "Aviso"),
        .paste_a_frame = pick(lang, "Please paste a hexadecimal frame to decode.",
                              "Por favor, cole um frame hexadecimal para decodificar."),
        .no_hex_found =
            pick(lang, "No hexadecimal data found.", "Nenhum dado hexadecimal encontrado."),
        .frame_label_prefix = pick(lang, "Injector:#", "Injetor:#"),
        .open_title = pick(lang, "Select .KSS or RAW recording file",
                           "Selecione o arquivo de gravação .KSS ou RAW"),
        .recording_filter = pick(lang, "KSS / Binary Files", "Arquivos KSS / Binários"),
        .all_files_filter = pick(lang, "All Files", "Todos os Arquivos"),
        .not_found_title = pick(lang, "File Not Found", "Arquivo Não Encontrado"),
        .decoding_progress = pick(lang, "Decoding frame %v of %m", "Decodificando frame %v de %m"),
        .reading_progress = pick(lang, "Reading the file: %p%", "Lendo o arquivo: %p%"),
        .read_error_title = pick(lang, "Read Error", "Erro de Leitura"),
        .no_frame_title = pick(lang, "No Frame", "Nenhum Frame"),
        .batch_title = pick(lang, "Decoded Batch", "Lote Decodificado"),
    };
}

std::string invalid_hex_line(std::string_view lang, std::size_t line, std::string_view error) {
    return fmt::format("{}{}{}{})", pick(lang, "[-] Line #", "[-] Linha #"), line,
                       pick(lang, ": Invalid hex (", ": Hex inválido ("), error);
}

std::string typed_batch_summary(std::string_view lang, int decoded, bool propagate) {
    return fmt::format("⚡ [{}]: {} {} {}: {}\n\n", pick(lang, "DECODED BATCH", "LOTE DECODIFICADO"),
                       decoded, pick(lang, "frame(s) processed.", "frame(s) processado(s)."),
                       pick(lang, "Propagate to Dashboard", "Propagar para Dashboard"),
                       propagate ? pick(lang, "YES", "SIM") : pick(lang, "NO", "NÃO"));
}

std::string file_not_found(std::string_view lang, std::string_view path) {
    return fmt::format("{}\n{}", pick(lang, "File not found:", "Não foi encontrado:"), path);
}

std::string no_frame_in(std::string_view lang, std::string_view name) {
    return fmt::format(
        "{}\n{}",
        pick(lang, "No frame with Talvori-1 signature (TL1.0) was detected in file:",
             "Nenhum frame com assinatura Talvori-1 (TL1.0) foi detectado no arquivo:"),
        name);
}

std::string load_cancelled(std::string_view lang, std::string_view name, std::size_t decoded) {
    return fmt::format("⛔ [{}]: {} ({} {})", pick(lang, "LOAD CANCELLED", "CARREGAMENTO CANCELADO"),
                       name, decoded, pick(lang, "frame(s) decoded", "frame(s) decodificado(s)"));
}

std::string more_frames_decoded(std::string_view lang, std::size_t more) {
    return fmt::format(
        "\n\n➕ {} {}", more,
        pick(lang, "more frame(s) decoded; the reports above are those of the first 2000.",
             "frame(s) decodificado(s) a mais; os relatórios acima são os dos primeiros 2000."));
}

std::string loaded_file_input(std::string_view lang, std::string_view name, std::size_t frames,
                              std::string_view first_frame_hex) {
    return fmt::format("{} {} ({} frames)\n{}",
                       pick(lang, "# Loaded file:", "# Arquivo carregado:"), name, frames,
                       first_frame_hex);
}

std::string loaded_batch_message(std::string_view lang, const LoadedBatch& batch) {
    std::string info = fmt::format("{}{}\n\n", batch.frames,
                                   pick(lang, " Talvori-1 frames successfully extracted from file!",
                                        " frames Talvori-1 extraídos com sucesso do arquivo!"));
    if (batch.has_timestamps) {
        // Stamps stay in force until the next one, so only frames before the first stamp lack
        // one: the last frame always has it, the first may not.
        const auto stamp = [&](const std::optional<RxTime>& ts) {
            return ts ? format_time_utc(*ts)
                      : std::string(pick(lang, "(no time stamp before the first time-stamp record)",
                                         "(sem horário antes do primeiro registro de horário)"));
        };
        info += fmt::format(
            "{}\n{}{}\n{}{}\n\n",
            pick(lang, "⏱️ Captured pass period:", "⏱️ Período da passagem capturada:"),
            pick(lang, "From: ", "De:  "), stamp(batch.first_ts), pick(lang, "To:   ", "Até: "),
            stamp(batch.last_ts));
    }
    info +=
        batch.propagated
            ? pick(lang,
                   "Frames have been propagated to Dashboard, Plots and Sensors with their real "
                   "timestamps.",
                   "Os frames foram propagados para o Dashboard, Gráficos e Sensores com seus "
                   "horários reais.")
            : pick(lang,
                   "Data has been displayed below in the Injector tab (propagation option is "
                   "unchecked).",
                   "Os dados foram exibidos abaixo na aba de Testes (a opção de propagar está "
                   "desmarcada).");
    return info;
}

}  // namespace talvori
