#pragma once
// What the AGWPE and KISS TCP clients report, in English for "en" and Portuguese for every other
// language code.
#include <string>
#include <string_view>

#include "reconnect_loop.hpp"

namespace talvori {

struct AgwpeTexts {
    LoopTexts loop;
    std::string connected;
    std::string port_list;
    std::string closed;
};
AgwpeTexts agwpe_texts(std::string_view lang, const std::string& host, int port);

struct KissTexts {
    LoopTexts loop;
    std::string connected;
    std::string closed;
    std::string overflow;
};
KissTexts kiss_texts(std::string_view lang, const std::string& host, int port);

}  // namespace talvori
