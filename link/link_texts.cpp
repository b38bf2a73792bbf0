/*
 * Builds the fixed message sets for the AGWPE and KISS TCP clients once per run. pick chooses each
 * text from its English and Portuguese versions. The texts that name the modem get host and port
 * filled in through fmt's runtime format. The LoopTexts part of each set goes to the shared
 * reconnect loop, and the rest to the client's session.
 */
#include "link_texts.hpp"

#include <fmt/format.h>

#include "kiss_receiver.hpp"
#include "pick.hpp"

namespace talvori {
namespace {

// A text that names the modem's address.
std::string at(std::string_view lang, const std::string& host, int port, std::string_view en,
               std::string_view pt) {
    return fmt::format(fmt::runtime(pick(lang, en, pt)), host, port);
}

}  // namespace

AgwpeTexts agwpe_texts(std::string_view lang, const std::string& host, int port) {
    // The braces follow AgwpeTexts' field order: the loop texts (connecting, refused, error
    // prefix, reconnecting), then connected, port list and closed. A change in that order would
    // quietly put lines in the wrong fields.
    return {
        {at(lang, host, port, "[*] Connecting to SoundModem AGWPE at {}:{} ...",
            "[*] Conectando ao SoundModem AGWPE em {}:{} ..."),
         at(lang, host, port, "[-] Connection refused at {}:{}. Is SoundModem running?",
            "[-] Conexão recusada em {}:{}. O SoundModem está aberto?"),
         std::string(pick(lang, "[-] AGWPE connection error: ", "[-] Erro na conexão AGWPE: ")),
         std::string(pick(
             lang, "[*] Reconnecting to SoundModem in 5 seconds... (click Disconnect to cancel)",
             "[*] Reconectando ao SoundModem em 5 segundos... (pressione Desconectar para "
             "cancelar)"))},
        at(lang, host, port, "[+] Connected to SoundModem AGWPE ({}:{})! Awaiting satellite...",
           "[+] Conectado ao SoundModem AGWPE ({}:{})! Aguardando satélite..."),
        std::string(
            pick(lang, "[AGWPE] Available radio ports: ", "[AGWPE] Portas de rádio disponíveis: ")),
        std::string(pick(lang, "[-] AGWPE connection closed by SoundModem.",
                         "[-] Conexão AGWPE encerrada pelo SoundModem."))};
}

// Same order as KissTexts: the loop texts, then connected, closed, and the overflow line. The
// overflow line has KISS_MAX_BUFFER filled in here once, so for 1024 * 1024 it reads "passed
// 1048576 bytes".
KissTexts kiss_texts(std::string_view lang, const std::string& host, int port) {
    return {{at(lang, host, port, "[*] Connecting to KISS TCP server at {}:{} ...",
                "[*] Conectando ao servidor KISS TCP em {}:{} ..."),
             at(lang, host, port, "[-] Connection refused at KISS TCP {}:{}.",
                "[-] Conexão recusada no KISS TCP em {}:{}."),
             std::string(pick(lang, "[-] KISS TCP error: ", "[-] Erro KISS TCP: ")),
             std::string(pick(lang, "[*] Reconnecting in 5 seconds...",
                              "[*] Reconectando em 5 segundos..."))},
            at(lang, host, port, "[+] Connected to KISS TCP ({}:{})! Awaiting frames...",
               "[+] Conectado ao KISS TCP ({}:{})! Aguardando frames..."),
            std::string(pick(lang, "[-] KISS connection closed by server.",
                             "[-] Conexão KISS encerrada pelo servidor.")),
            fmt::format(fmt::runtime(pick(lang,
                                          "[-] KISS frame passed {} bytes without a closing FEND: "
                                          "its bytes were dropped.",
                                          "[-] Frame KISS passou de {} bytes sem FEND de "
                                          "fechamento: seus bytes foram descartados.")),
                        KISS_MAX_BUFFER)};
}

}  // namespace talvori
