// OMM in KVN: one "KEY = value" a line, units in brackets after the value ("[rev/day]").
#include <fmt/format.h>

#include "number_text.hpp"
#include "omm.hpp"
#include "omm_fields.hpp"

namespace talvori::orbit {

// Each line is cut at '\n' and trimmed, which also drops the '\r' of CRLF text. line_number counts
// blank and COMMENT lines too, so errors point at the line as it stands in the text.
std::vector<Elements> parse_omm_kvn(std::string_view text) {
    std::vector<OmmFields> messages;
    std::size_t line_number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trim_blanks(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++line_number;
        if (line.empty() || line.rfind("COMMENT", 0) == 0) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos)
            throw ElementsError(fmt::format("KVN line {}", line_number),
                                fmt::format("\"{}\" is not \"KEY = value\"", line));
        // The line is split at the first '=', so a value may itself contain '='.
        const std::string key(trim_blanks(line.substr(0, equals)));
        std::string_view value = line.substr(equals + 1);
        // Everything from the first '[' is dropped as units, so "15.5 [rev/day]" reads "15.5".
        if (const auto units = value.find('['); units != std::string_view::npos)
            value = value.substr(0, units);
        if (key == "CCSDS_OMM_VERS") messages.emplace_back();
        if (messages.empty())
            throw ElementsError(fmt::format("KVN line {}", line_number),
                                "a message must begin with CCSDS_OMM_VERS");
        // A key repeated within one message keeps its last value.
        messages.back()[key] = std::string(trim_blanks(value));
    }
    if (messages.empty()) throw ElementsError("KVN", "no CCSDS_OMM_VERS line");
    std::vector<Elements> sets;
    for (const auto& fields : messages) sets.push_back(elements_from_omm(fields));
    return sets;
}

}  // namespace talvori::orbit
