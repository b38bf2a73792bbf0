// Element text in whichever form it came: OMM in JSON, XML or KVN, or TLEs.
#include <fmt/format.h>

#include "number_text.hpp"
#include "omm.hpp"
#include "tle.hpp"

namespace talvori::orbit {

namespace {

// Splits on '\n', trims each line and drops blank ones, then reads sets of an optional title
// followed by two lines. Any line not starting "1 " is taken as a title, and a leading "0 " is cut
// from it. For example, ["0 ISS", "1 …", "2 …"] gives one set named "ISS", while a set without a
// title gets an empty name.
std::vector<Elements> parse_tle_text(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trim_blanks(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty()) lines.push_back(line);
    }
    std::vector<Elements> sets;
    for (std::size_t i = 0; i < lines.size();) {
        std::string_view title;
        if (lines[i].rfind("1 ", 0) != 0) {
            title = lines[i++];
            if (title.rfind("0 ", 0) == 0) title.remove_prefix(2);
        }
        // A title, or a first line, with fewer than two lines after it throws, naming the set by
        // its 1-based position.
        if (i + 1 >= lines.size())
            throw ElementsError(fmt::format("set {}", sets.size() + 1),
                                "two TLE lines must follow a title line");
        Elements e = parse_tle(lines[i], lines[i + 1]);
        e.name = std::string(title);
        sets.push_back(std::move(e));
        i += 2;
    }
    if (sets.empty()) throw ElementsError("elements", "the text holds no element set");
    return sets;
}

}  // namespace

// Chooses the parser by the first non-blank character: '[' or '{' means JSON, '<' means XML, and a
// leading CCSDS_OMM_VERS keyword means KVN. Anything else, including empty text, goes to the TLE
// reader, which throws on empty.
std::vector<Elements> parse_elements(std::string_view text) {
    const std::string_view body = trim_blanks(text);
    if (!body.empty() && (body[0] == '[' || body[0] == '{')) return parse_omm_json(body);
    if (!body.empty() && body[0] == '<') return parse_omm_xml(body);
    if (body.rfind("CCSDS_OMM_VERS", 0) == 0) return parse_omm_kvn(body);
    return parse_tle_text(body);
}

}  // namespace talvori::orbit
