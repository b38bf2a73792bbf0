// OMM in XML (the NDM/XML schema): the fields are leaf elements, "<EPOCH>...</EPOCH>", nested in
// <omm><body><segment><metadata>/<data>. Only that much XML is read: comments are skipped, the
// five named entities and numeric character references are decoded, attributes are ignored.
#include <fmt/format.h>

#include "number_text.hpp"
#include "omm.hpp"
#include "omm_fields.hpp"

namespace talvori::orbit {

namespace {

// Encodes one code point as one to four UTF-8 bytes; decode_text passes only 1 to 0x10FFFF.
// Example: 0xE9 gives 0xC3 0xA9.
void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

std::string decode_text(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto semicolon = text.find(';', i);
        // Without a later ';' there can be no entity, so '&' is copied as is.
        if (text[i] != '&' || semicolon == std::string_view::npos) {
            out += text[i];
            continue;
        }
        const std::string_view entity = text.substr(i + 1, semicolon - i - 1);
        std::uint32_t code = 0;
        if (entity == "amp")
            code = '&';
        else if (entity == "lt")
            code = '<';
        else if (entity == "gt")
            code = '>';
        else if (entity == "quot")
            code = '"';
        else if (entity == "apos")
            code = '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            // Example: "#233" reads decimal 233 and "#x41" reads hex 0x41, 'A'.
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            const std::string digits(entity.substr(hex ? 2 : 1));
            char* end = nullptr;
            const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // end must reach the end of the string, so "#12a" is not taken. 0 is excluded because
            // code 0 marks an unknown entity below.
            if (!digits.empty() && *end == '\0' && value > 0 && value <= 0x10FFFF)
                code = std::uint32_t(value);
        }
        if (code == 0) {  // not an entity this reader knows: kept as written
            out += text[i];
            continue;
        }
        append_utf8(out, code);
        // Scanning resumes after the ';' because the loop's ++i steps past it.
        i = semicolon;
    }
    return out;
}

std::string without_comments(std::string_view text) {
    std::string out;
    for (std::size_t i = 0;;) {
        const auto open = text.find("<!--", i);
        // Comments are removed before any tag is read, so a commented-out field or <omm> is never
        // parsed.
        if (open == std::string_view::npos) return out.append(text.substr(i));
        out.append(text.substr(i, open - i));
        // The search for the end starts past "<!--", so "<!-->" does not close itself.
        const auto close = text.find("-->", open + 4);
        if (close == std::string_view::npos) throw ElementsError("XML", "a comment never ends");
        i = close + 3;
    }
}

// The leaf elements of one <omm> element's content.
OmmFields leaves(std::string_view content) {
    OmmFields fields;
    for (std::size_t lt = content.find('<'); lt != std::string_view::npos;
         lt = content.find('<', lt + 1)) {
        const auto gt = content.find('>', lt);
        if (gt == std::string_view::npos) throw ElementsError("XML", "a tag never ends");
        const std::string_view tag = content.substr(lt + 1, gt - lt - 1);
        // Closing tags, processing instructions, declarations and self-closing tags carry no field
        // text.
        if (tag.empty() || tag[0] == '/' || tag[0] == '?' || tag[0] == '!' || tag.back() == '/')
            continue;
        // The name stops at the first blank, which drops any attributes.
        const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n"));
        const auto next = content.find('<', gt);
        const std::string closing = fmt::format("</{}>", name);
        // An element counts as a leaf only when the very next tag is its own closing tag.
        // "<EPOCH>x</EPOCH>" yields EPOCH = x, while an element holding child elements is passed
        // over. A repeated name keeps its last value.
        if (next != std::string_view::npos && content.substr(next, closing.size()) == closing)
            fields[std::string(name)] = decode_text(content.substr(gt + 1, next - gt - 1));
    }
    return fields;
}

}  // namespace

std::vector<Elements> parse_omm_xml(std::string_view input) {
    const std::string text = without_comments(input);
    std::vector<Elements> sets;
    for (std::size_t open = text.find("<omm"); open != std::string::npos;
         open = text.find("<omm", open + 1)) {
        // The character after "<omm" must end the name, so an element such as <ommx> is skipped.
        const char after = open + 4 < text.size() ? text[open + 4] : '\0';
        if (after != '>' && after != ' ' && after != '\t' && after != '\r' && after != '\n')
            continue;  // another element whose name begins with "omm"
        const auto close = text.find("</omm>", open);
        if (close == std::string::npos) throw ElementsError("XML", "an <omm> element never ends");
        // An error in any one message throws for the whole document, and no partial list is
        // returned.
        sets.push_back(
            elements_from_omm(leaves(std::string_view(text).substr(open, close - open))));
        // The next search begins after this message's closing tag.
        open = close;
    }
    if (sets.empty()) throw ElementsError("XML", "no <omm> element");
    return sets;
}

}  // namespace talvori::orbit
