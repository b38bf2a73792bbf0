// OMM in JSON: CelesTrak's and Space-Track's GP records, and SatNOGS DB's TLE records.
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "omm.hpp"
#include "omm_fields.hpp"
#include "tle.hpp"

namespace talvori::orbit {

namespace {

Elements from_record(const nlohmann::json& record, std::size_t index) {
    if (!record.is_object())
        throw ElementsError(fmt::format("record {}", index + 1), "is not a JSON object");
    if (record.contains("tle1") || record.contains("tle2")) {
        const auto line = [&](const char* key) {
            const auto it = record.find(key);
            if (it == record.end() || !it->is_string()) throw ElementsError(key, "is missing");
            return it->get<std::string>();
        };
        Elements e = parse_tle(line("tle1"), line("tle2"));
        if (const auto name = record.find("tle0"); name != record.end() && name->is_string()) {
            std::string_view title = name->get_ref<const std::string&>();
            if (title.rfind("0 ", 0) == 0) title.remove_prefix(2);
            e.name = std::string(title);
        }
        return e;
    }
    OmmFields fields;
    for (const auto& [key, value] : record.items()) {
        // A number as the shortest text that reads back the same; anything else but a text as
        // its JSON, which no field accepts.
        if (!value.is_null())
            fields.emplace(key, value.is_string() ? value.get<std::string>() : value.dump());
    }
    return elements_from_omm(fields);
}

}  // namespace

std::vector<Elements> parse_omm_json(std::string_view text) {
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) throw ElementsError("JSON", "the text is not valid JSON");
    std::vector<Elements> sets;
    if (document.is_array()) {
        for (std::size_t i = 0; i < document.size(); ++i)
            sets.push_back(from_record(document[i], i));
    } else {
        sets.push_back(from_record(document, 0));
    }
    return sets;
}

}  // namespace talvori::orbit
