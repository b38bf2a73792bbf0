/*
 * Appends each frame's report and a blank line to the file the path callback names at that moment.
 * Frames are skipped while the path is empty. A failed append becomes an exception.
 */
#include "log_file_sink.hpp"

#include <stdexcept>

#include "files.hpp"
#include "frame_report.hpp"

namespace talvori {

LogFileSink::LogFileSink(std::function<std::string()> path, std::function<std::string()> lang)
    : path_(std::move(path)), lang_(std::move(lang)) {}

void LogFileSink::take(const DecodedFrame& frame) {
    const std::string path = path_();
    if (path.empty()) return;
    const std::string error = append_file_text(path, format_talvori_log(frame, lang_()) + "\n\n");
    if (!error.empty()) throw std::runtime_error("Erro ao salvar log: " + error);
}

}  // namespace talvori
