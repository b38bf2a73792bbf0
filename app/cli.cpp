/*
 * Parses the command line and runs one mode: the window, a self-test, live listening over AGWPE or
 * KISS, decoding a recording file, or decoding one hex frame. run_cli parses into Options and
 * tries the window when no terminal action is asked for or --gui is given. Otherwise, or when the
 * window is unavailable, it falls through to the terminal modes in a fixed order of precedence.
 * Output lines go to standard output, each flushed; parse errors go to standard error with status
 * 2.
 */
#include "app/cli.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/files.hpp"
#include "app/frame_pipeline.hpp"
#include "app/interrupt.hpp"
#include "app/live_feed.hpp"
#include "app/recording_batch.hpp"
#include "app/settings.hpp"
#include "app/terminal_sink.hpp"
#include "decoder/frame_decoder.hpp"
#include "decoder/hex.hpp"
#include "decoder/sample_frames.hpp"
#include "link/agwpe_receiver.hpp"
#include "link/modem_defaults.hpp"

namespace talvori {
namespace {

struct Options {
    std::string hexframe;
    bool listen_agwpe = false;
    bool listen_kiss = false;
    std::string host = DEFAULT_HOST;
    std::string port_text;  // a decimal integer; absent or 0: the protocol's default port
    bool cli_test = false;
    bool gui = false;
    std::string kss;

    int port() const {
        // port_text has already passed DECIMAL_INTEGER during parsing, so the parse yields a value
        // here. An empty text gives 0, which callers replace with the protocol's default port.
        return port_text.empty() ? 0 : saturated_port(*parse_decimal_integer(port_text));
    }

    // --gui, --host and --port are not actions, so a command line with only these opens the
    // window.
    bool terminal_action() const {
        return !hexframe.empty() || listen_agwpe || listen_kiss || cli_test || !kss.empty();
    }
};

void print(std::string_view text) {
    std::cout << text << '\n' << std::flush;
}

void print_decoded(std::string_view hex, std::string_view label) {
    const HexResult h = read_hex(hex);
    print(parse_talvori_frame(*h.bytes, label).formatted_log);
}

void run_self_test() {
    print("[*] Executando verificação com Frame Real LEOP:");
    print_decoded(REAL_LEOP_FRAME, "LEOP-Test");
    print("");
    print("[*] Executando verificação com Vetor Oficial (215 bytes):");
    print_decoded(FULL_TEST_FRAME, "Official-Test");
}

int run_hex(const std::string& text) {
    const HexResult h = read_hex(text);
    if (!h.bytes) {
        print("[-] Hex inválido: " + h.error);
        return 1;
    }
    print(parse_talvori_frame(*h.bytes, "CLI-Manual").formatted_log);
    return 0;
}

int run_kss(const std::string& path) {
    const FileMap file = map_file(path);
    if (!file.ok) {
        print("[-] Read error: " + file.error);
        return 1;
    }
    // Written piece by piece, the content left behind released: a long recording is never held,
    // as bytes or as text. Into a file or a pipe the text goes in large writes.
    static std::array<char, 1 << 20> out_buffer;
    // A terminal keeps its default buffering, so lines appear as they are produced.
    if (!::isatty(STDOUT_FILENO))
        std::setvbuf(stdout, out_buffer.data(), _IOFBF, out_buffer.size());
    const FileContent& content = file.content;
    const auto batch = stream_recording(
        base_name(path), content.bytes(), "en", false,
        [](std::string_view piece) { std::cout << piece; }, {},
        [&content](std::size_t walked) {
            // Tells the mapped content how far the walk has reached, so what lies before that
            // point can be released.
            content.pass_at(walked);
            return true;
        });
    // An empty batch means no frame with the signature was found anywhere in the file.
    if (!batch) {
        print("[-] No frame with Talvori-1 signature (TL1.0) was detected in file: " +
              base_name(path));
        return 1;
    }
    print("");
    return 0;
}

// Listens until interrupted: the feed reconnects for ever. Its events are taken here, on the
// main thread: status lines are printed, frames go through the pipeline to the terminal.
int run_listening(const Options& o) {
    // Set up before the feed starts, so an interrupt at any later point ends the process quietly.
    end_quietly_on_interrupt();
    TerminalSink terminal;
    // The pipeline reports its status lines through print. The terminal sink added next receives
    // each decoded frame.
    FramePipeline pipeline([](const std::string& line) { print(line); });
    pipeline.add_sink(terminal);
    LiveFeed feed;
    if (o.listen_agwpe) {
        // A port of 0, given or absent, means the protocol's default. AGWPE also logs in with the
        // default password.
        feed.start({.protocol = FeedProtocol::agwpe,
                    .host = o.host,
                    .port = o.port() != 0 ? o.port() : DEFAULT_AGWPE_PORT,
                    .login_password = DEFAULT_AGWPE_PASSWORD});
    } else {
        feed.start({.protocol = FeedProtocol::kiss,
                    .host = o.host,
                    .port = o.port() != 0 ? o.port() : DEFAULT_KISS_PORT});
    }
    const auto show = Overloaded{
        [](const StatusEvent& status) { print(status.line); },
        [&](const FrameEvent& frame) { pipeline.push(frame.frame); },
        [](const ConnectedEvent&) {},
        [](const DisconnectedEvent&) {},
    };
    // The loop has no exit and the function never returns normally. An empty take after a
    // one-second wait simply starts the next wait.
    for (;;) {
        if (const auto event = feed.take_within(std::chrono::seconds(1))) std::visit(show, *event);
    }
}

// The port is read as plain decimal ("017" is 17, "0x1F41" is refused). Its range is the
// client's business: any integer, however large, reaches it and is reported there.
const CLI::Validator DECIMAL_INTEGER(
    [](const std::string& text) {
        return parse_decimal_integer(text) ? std::string() : "not a decimal integer: " + text;
    },
    "INT");

// A switch is on when given and takes no value: "--cli-test=false" is an error, not "off".
CLI::Option* add_switch(CLI::App& app, const char* name, bool& value, const char* help) {
    return app.add_flag(name, value, help)->disable_flag_override();
}

void add_options(CLI::App& app, Options& o) {
    app.add_option("hexframe", o.hexframe, "Frame em hexadecimal a decodificar via CLI.");
    add_switch(app, "--listen-agwpe", o.listen_agwpe,
               "Escuta via AGWPE/SoundModem (CLI, sem timeout)");
    add_switch(app, "--listen-kiss", o.listen_kiss, "Escuta via KISS TCP (CLI)");
    app.add_option("--host", o.host, fmt::format("Host do servidor (padrão: {})", DEFAULT_HOST));
    app.add_option("--port", o.port_text,
                   fmt::format("Porta do servidor ({} para AGWPE, {} para KISS)",
                               DEFAULT_AGWPE_PORT, DEFAULT_KISS_PORT))
        ->check(DECIMAL_INTEGER)
        ->type_name("INT");
    add_switch(app, "--cli-test", o.cli_test, "Executa testes de verificação no terminal");
    add_switch(app, "--gui", o.gui, "Força a abertura da Interface Gráfica");
    app.add_option("--kss", o.kss,
                   "Decodifica uma gravação .kss ou captura bruta e imprime o relatório do lote")
        ->type_name("FILE");
}

}  // namespace

int run_cli(int argc, char** argv, const WindowRunner& open_window) {
    CLI::App app("Talvori-1 Telemetry Decoder & Ground Station Monitor", "talvori1_decoder");
    Options o;
    add_options(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help() << std::flush;
        return 0;
    } catch (const CLI::ParseError& e) {
        // Prints the usage line followed by the parse error, and returns 2 as for any wrong
        // argument.
        std::cerr << CLI::Formatter().make_usage(&app, app.get_name()) << "error: " << e.what()
                  << '\n';
        return 2;
    }

    // When the runner returns empty, the program falls back to the terminal modes. With no
    // terminal action asked for, it then reaches the final return 0.
    if (!o.terminal_action() || o.gui) {
        if (const std::optional<int> status = open_window(argc, argv)) return *status;
        print(
            "[-] Interface gráfica indisponível (Qt 6 Widgets não encontrado). "
            "Executando em modo terminal (CLI).");
    }
    // When several actions are given, only the first of these runs: --cli-test, then listening
    // (AGWPE before KISS), then --kss, then the hex frame.
    if (o.cli_test) {
        run_self_test();
        return 0;
    }
    if (o.listen_agwpe || o.listen_kiss) return run_listening(o);
    if (!o.kss.empty()) return run_kss(o.kss);
    if (!o.hexframe.empty()) return run_hex(o.hexframe);
    return 0;
}

}  // namespace talvori
