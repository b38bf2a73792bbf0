#include "cli.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "agwpe_receiver.hpp"
#include "alarm_cli.hpp"
#include "archive_commands.hpp"
#include "audio_batch.hpp"
#include "audio_devices_cli.hpp"
#include "batched_stdout.hpp"
#include "builtin_frames.hpp"
#include "console.hpp"
#include "elements_store.hpp"
#include "files.hpp"
#include "forward_cli.hpp"
#include "frame_decoder.hpp"
#include "headless_station.hpp"
#include "hex.hpp"
#include "interrupt.hpp"
#include "judged_passes.hpp"
#include "listening.hpp"
#include "modem_defaults.hpp"
#include "pg_commands.hpp"
#include "pulse_capture.hpp"
#include "recording_batch.hpp"
#include "settings.hpp"
#include "sky_cli.hpp"
#include "sound_card.hpp"
#include "station.hpp"
#include "time_text.hpp"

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
    std::string archive;  // where frames are stored, and what --export and --passes read
    std::string station;  // empty: the setting station_name, else the host name
    bool json = false;
    std::string export_file;
    std::string from, to;  // ISO 8601 UTC
    bool passes = false;
    std::string archive_init;     // a network archive URL
    std::string network_archive;  // synced with --archive; read by --export and --passes
    bool headless = false;
    std::string config;  // the headless station's settings file; empty: the usual config.json
    ForwardOptions forward;
    SkyOptions sky;
    std::string audio;           // an audio file, or - for raw PCM on standard input
    std::string audio_start;     // ISO 8601 UTC: the audio file's start
    std::optional<double> rate;  // of the raw PCM on standard input
    bool list_audio_devices = false;
    bool listen_audio = false;
    std::string audio_device;  // --listen-audio's capture device; empty: the default
    AlarmOptions alarm;

    int port() const {
        return port_text.empty() ? 0 : saturated_port(*parse_decimal_integer(port_text));
    }

    bool terminal_action() const {
        return !hexframe.empty() || listen_agwpe || listen_kiss || cli_test || !kss.empty() ||
               !export_file.empty() || passes || !archive_init.empty() || forward.forwarding() ||
               forward.outbox || sky.asked() || headless || !audio.empty() || list_audio_devices ||
               listen_audio || alarm.check_limits || alarm.alarms;
    }
};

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

// The station that a recording or a listening mode runs: the archive of --archive, the
// forwarding and the sync of the options, frames printed as asked. Its status lines are printed.
std::unique_ptr<Station> open_station(const Options& o, bool recording, FrameOutput output);

int run_hex(const Options& o) {
    const HexResult h = read_hex(o.hexframe);
    if (!h.bytes) {
        print("[-] Hex inválido: " + h.error);
        return 1;
    }
    const DecodedFrame frame = parse_talvori_frame(*h.bytes, "CLI-Manual");
    print(frame.formatted_log);
    if (!o.alarm.alarms) return 0;
    const std::unique_ptr<Station> station = open_station(o, false, FrameOutput::none);
    if (station->alarms_refused()) return 1;
    station->push(frame);
    station->end_batch();
    return 0;
}

std::unique_ptr<Station> open_station(const Options& o, bool recording, FrameOutput output) {
    const Settings settings = load_app_config();
    StationPlan plan;
    if (!o.archive.empty()) plan.archive = o.archive;
    plan.station_name = o.station.empty() ? station_of(settings) : o.station;
    plan.output = output;
    if (o.forward.forwarding()) plan.sids = sids_plan_of(o.forward, settings, recording);
    if (!o.network_archive.empty()) plan.pg_url = o.network_archive;
    plan.pg_live = !recording;
    plan.elements = elements_place_of(settings, o.sky.tle, o.forward.norad_id);
    if (o.alarm.alarms) plan.alarms = alarm_plan_of(o.alarm, o.sky.tle);
    return std::make_unique<Station>(
        std::move(plan),
        StationHooks{
            .status = [json = o.json](const std::string& line) { print_status(json, line); },
            .status_lang = [lang = config_text(settings.language)] { return lang; },
            // Beside the reports on standard output, the alarms go to standard error.
            .alarm = [json = o.json](const AlarmRecord& t) { print_alarm(t, json); }});
}

// Whether the forwarding and the alarms that the options ask for run (else a status line told
// why).
bool forwarding_ready(const Options& o, const Station& station) {
    return !station.sids_refused() && !station.alarms_refused() &&
           (!o.forward.forward || o.forward.dry_run || station.archive_open());
}

// What ends a recording's run (a .kss or an audio file) once its frames went through the
// station: the forwarding settled and the network archive synced. The status is the first
// failure's: frames not stored, then the forwarding's, then the sync's.
int finish_recording_run(const Options& o, Station& station) {
    const bool all_stored = station.tell_unstored();
    const int forwarded = o.forward.forwarding() ? station.finish_sids(o.forward.timeout()) : 0;
    const int synced = o.network_archive.empty() ? 0 : station.drain_pg();
    return !all_stored ? 1 : forwarded != 0 ? forwarded : synced;
}

int run_kss(const Options& o) {
    const std::string& path = o.kss;
    const FileMap file = map_file(path);
    if (!file.ok) {
        print_status(o.json, "[-] Read error: " + file.error);
        return 1;
    }
    const std::unique_ptr<Station> station =
        open_station(o, true, o.json ? FrameOutput::json_lines : FrameOutput::none);
    if (!forwarding_ready(o, *station)) return 1;
    // Written piece by piece, the content left behind released: a long recording is never held,
    // as bytes or as text. Into a file or a pipe the text goes in large writes.
    BatchedStdout out;
    // A sink may print (a dry run's request, a failing sink's status line): after the report
    // it follows.
    const bool sinks_print = !o.archive.empty() || o.forward.forwarding();
    const FileContent& content = file.content;
    const auto batch = stream_recording(
        base_name(path), content.bytes(), "en", false,
        [&](std::string_view piece) {
            if (!o.json) out.write(piece);
        },
        [&](const DecodedFrame& record, std::size_t, std::size_t) {
            if (sinks_print) out.flush();
            station->push(record);
            return true;
        },
        [&content](std::size_t walked) {
            content.pass_at(walked);
            return true;
        });
    out.flush();
    station->end_batch();
    if (!batch) {
        station->tell_unstored();
        print_status(o.json,
                     "[-] No frame with Talvori-1 signature (TL1.0) was detected in file: " +
                         base_name(path));
        return 1;
    }
    if (!o.json) print("");
    return finish_recording_run(o, *station);
}

// An audio file through the built-in modem, streamed, as a recording is: the batch text or JSON
// lines, the frames through the station.
int run_audio_file(const Options& o, std::optional<RxTime> given_start) {
    std::unique_ptr<AudioFile> audio;
    try {
        audio = std::make_unique<AudioFile>(o.audio);
    } catch (const AudioError& e) {
        print_status(o.json, std::string("[-] Read error: ") + e.what());
        return 1;
    }
    const std::unique_ptr<Station> station =
        open_station(o, true, o.json ? FrameOutput::json_lines : FrameOutput::none);
    if (!forwarding_ready(o, *station)) return 1;
    BatchedStdout out;
    const bool sinks_print = !o.archive.empty() || o.forward.forwarding();
    const std::string name = base_name(o.audio);
    std::optional<RecordingBatch> batch;
    std::optional<std::string> failure;
    try {
        batch = stream_audio(
            *audio, {.base_name = name, .start = audio_start(name, given_start)},
            [&](std::string_view piece) {
                if (!o.json) out.write(piece);
            },
            [&](const DecodedFrame& record, std::size_t, std::size_t) {
                if (sinks_print) out.flush();
                station->push(record);
                return true;
            });
    } catch (const AudioError& e) {
        failure = std::string("[-] Read error: ") + e.what();
    }
    out.flush();
    station->end_batch();
    if (failure || !batch) {
        station->tell_unstored();
        if (!o.json) print("");
        print_status(o.json,
                     failure ? *failure : "[-] No frame was decoded from audio file: " + name);
        return 1;
    }
    if (!o.json) print("");
    return finish_recording_run(o, *station);
}

// Raw PCM on standard input through the built-in modem, as a live source: on the feed's worker,
// each frame stamped with the clock when it is found, until the input ends or an interrupt.
int run_audio_pipe(const Options& o) {
    try {
        check_sample_rate(*o.rate, "-");
    } catch (const AudioError& e) {
        print_status(o.json, std::string("[-] ") + e.what());
        return 1;
    }
    note_interrupts();
    const std::unique_ptr<Station> station =
        open_station(o, true, o.json ? FrameOutput::json_lines : FrameOutput::report);
    if (!forwarding_ready(o, *station)) return 1;
    station->listen_audio({.open = [rate = *o.rate]() -> std::unique_ptr<AudioSource> {
                               return std::make_unique<PcmStream>(STDIN_FILENO, rate, "-");
                           },
                           .label = "AUDIO:stdin",
                           .auto_reconnect = false});
    bool failed = false;  // the input could not be read to its end
    const auto show = [&](const ReceiverEvent& event) {
        if (const auto* status = std::get_if<StatusEvent>(&event))
            print_status(o.json, status->line);
        if (const auto* end = std::get_if<DisconnectedEvent>(&event)) failed = end->failed;
    };
    while (interrupt_signal() == 0 && !station->feed_drained())
        station->pump_within(ARCHIVE_BATCH_AGE, show);
    station->disconnect();
    station->end_batch();
    if (interrupt_signal() != 0) {
        station->stop();
        station->tell_unstored();
        return 128 + interrupt_signal();
    }
    const int finished = finish_recording_run(o, *station);
    return failed ? 1 : finished;
}

// Listens until interrupted: the feed reconnects for ever. Its events are taken here, on the
// main thread: status lines are printed, frames go through the station to the terminal. An
// interrupt ends it as a normal end would: what was printed is stored, with status 128 + signal.
int run_listening(const Options& o) {
    note_interrupts();
    const std::unique_ptr<Station> station =
        open_station(o, false, o.json ? FrameOutput::json_lines : FrameOutput::report);
    if (!forwarding_ready(o, *station)) return 1;
    if (o.listen_agwpe) {
        station->connect({.protocol = FeedProtocol::agwpe,
                          .host = o.host,
                          .port = o.port() != 0 ? o.port() : DEFAULT_AGWPE_PORT,
                          .login_password = DEFAULT_AGWPE_PASSWORD});
    } else {
        station->connect({.protocol = FeedProtocol::kiss,
                          .host = o.host,
                          .port = o.port() != 0 ? o.port() : DEFAULT_KISS_PORT});
    }
    const int signal = listen_until_interrupted(
        *station, [json = o.json](const std::string& line) { print_status(json, line); });
    station->tell_unstored();
    return 128 + signal;
}

// Listens to a sound card (the audio server's capture device) through the built-in modem until
// interrupted, as the listening modes listen to a sound modem: a device that goes away is opened
// again after the link's pause.
int run_listen_audio(const Options& o) {
    const double rate = o.rate.value_or(DEFAULT_CAPTURE_RATE);
    try {
        check_sample_rate(rate, "--rate");
    } catch (const AudioError& e) {
        print_status(o.json, std::string("[-] ") + e.what());
        return 1;
    }
    note_interrupts();
    const std::unique_ptr<Station> station =
        open_station(o, false, o.json ? FrameOutput::json_lines : FrameOutput::report);
    if (!forwarding_ready(o, *station)) return 1;
    station->listen_audio(sound_card_feed(o.audio_device, rate, true, "en"));
    const int signal = listen_until_interrupted(
        *station, [json = o.json](const std::string& line) { print_status(json, line); });
    station->tell_unstored();
    return 128 + signal;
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
    app.add_option(
           "--archive", o.archive,
           "Arquivo de telemetria (SQLite): guarda os frames de --listen-agwpe, --listen-kiss "
           "e --kss; lido por --export e --passes")
        ->type_name("PATH");
    app.add_option("--station", o.station,
                   "Nome da estação guardado com cada recepção (padrão: "
                   "a configuração station_name, senão o nome do host)")
        ->type_name("NAME");
    add_switch(app, "--json", o.json,
               "Um objeto JSON por linha e por frame em vez do relatório em texto (--listen-agwpe, "
               "--listen-kiss, --kss, --predict, --track, --passes com elementos)");
    app.add_option("--export", o.export_file,
                   "Exporta os beacons do arquivo como CSV (.csv) ou linhas JSON (.jsonl, - para a "
                   "saída padrão)")
        ->type_name("FILE");
    app.add_option("--from", o.from, "Início do intervalo, ISO 8601 UTC (2026-09-06T14:00:00Z)")
        ->type_name("TIME");
    app.add_option("--to", o.to, "Fim do intervalo, ISO 8601 UTC (incluído)")->type_name("TIME");
    add_switch(app, "--passes", o.passes,
               "Imprime a lista de passagens do arquivo como tabela; com elementos orbitais, cada "
               "passagem ouvida ao lado da prevista");
    app.add_option("--archive-init", o.archive_init,
                   "Cria ou migra o esquema do arquivo em rede (PostgreSQL) em URL")
        ->type_name("URL");
    app.add_option(
           "--network-archive", o.network_archive,
           "Arquivo em rede (URL PostgreSQL): com --archive, sincroniza as recepções guardadas "
           "de --listen-agwpe, --listen-kiss e --kss; lido por --export e --passes "
           "no lugar de --archive")
        ->type_name("URL");
    add_forward_options(app, o.forward);
    add_sky_options(app, o.sky);
    app.add_option("--audio", o.audio,
                   "Decodifica um arquivo de áudio (WAV, FLAC, OGG, Opus) com o modem 9600 bps "
                   "embutido, como --kss; - lê PCM bruto s16le mono da entrada padrão (com --rate)")
        ->type_name("FILE");
    app.add_option("--audio-start", o.audio_start,
                   "Início da gravação de --audio FILE, ISO 8601 UTC (padrão: o do nome do "
                   "arquivo, se houver)")
        ->type_name("TIME");
    app.add_option_function<std::string>(
           "--listen-audio",
           [&o](const std::string& device) {
               o.listen_audio = true;
               o.audio_device = device;
           },
           "Escuta uma placa de som (servidor de áudio PulseAudio ou PipeWire) com o modem "
           "9600 bps embutido; DEVICE como --list-audio-devices o lista (padrão: a entrada "
           "padrão do servidor)")
        ->expected(0, 1)
        ->type_name("[DEVICE]");
    app.add_option("--rate", o.rate,
                   fmt::format("Taxa de amostragem de --audio - em Hz (ex.: 48000), ou da captura "
                               "de --listen-audio (padrão: {})",
                               DEFAULT_CAPTURE_RATE))
        ->type_name("HZ");
    add_alarm_options(app, o.alarm);
    add_switch(app, "--headless", o.headless,
               "Estação sem janela: arquivo, encaminhamento, sincronização e conexão (AGWPE ou "
               "KISS TCP) do arquivo de configuração, até SIGTERM");
    app.add_option(
           "--config", o.config,
           "Arquivo de configuração da estação sem janela (padrão: o config.json de sempre)")
        ->type_name("FILE");
    add_switch(app, "--list-audio-devices", o.list_audio_devices,
               "Lista os dispositivos de captura do servidor de áudio (PulseAudio ou PipeWire): "
               "nome, descrição e taxa de amostragem");
}

// A run does one thing: two of its modes given together are named, or none. The self-test
// and a hex frame keep their places in the order of the modes (the self-test first, a hex frame
// last).
std::optional<std::string> two_modes(const Options& o) {
    const std::pair<bool, const char*> modes[] = {
        {o.listen_agwpe, "--listen-agwpe"},
        {o.listen_kiss, "--listen-kiss"},
        {!o.kss.empty(), "--kss"},
        {!o.export_file.empty(), "--export"},
        {o.passes, "--passes"},
        {!o.archive_init.empty(), "--archive-init"},
        {o.forward.outbox, "--outbox"},
        {o.sky.predict, "--predict"},
        {o.sky.track, "--track"},
        {o.sky.update_tle, "--update-tle"},
        {o.headless, "--headless"},
        {!o.audio.empty(), "--audio"},
        {o.list_audio_devices, "--list-audio-devices"},
        {o.listen_audio, "--listen-audio"},
        {o.alarm.check_limits, "--check-limits"},
    };
    const char* first = nullptr;
    for (const auto& [given, name] : modes) {
        if (!given) continue;
        if (first) return fmt::format("{} and {} cannot be used together", first, name);
        first = name;
    }
    return std::nullopt;
}

// Options that cannot work together: the message, or none.
std::optional<std::string> forward_misuse(const Options& o) {
    const bool source =
        !o.kss.empty() || o.listen_agwpe || o.listen_kiss || !o.audio.empty() || o.listen_audio;
    if (o.forward.outbox && o.archive.empty()) return "--outbox needs --archive PATH";
    if (o.forward.forwarding() && !source)
        return "--forward and --forward-dry-run need --kss FILE, --audio FILE, --listen-agwpe, "
               "--listen-kiss or --listen-audio";
    if (o.forward.forward && !o.forward.dry_run && o.archive.empty())
        return "--forward needs --archive PATH";
    return std::nullopt;
}

// The audio options that cannot work together: the message, or none.
std::optional<std::string> audio_misuse(const Options& o) {
    const bool pipe = o.audio == "-";
    if (pipe && !o.rate) return "--audio - needs --rate HZ (raw s16le mono PCM on standard input)";
    if (!pipe && !o.listen_audio && o.rate)
        return "--rate is only for --audio - (raw PCM on standard input) and --listen-audio";
    if (!o.audio_start.empty() && (o.audio.empty() || pipe))
        return "--audio-start is only for --audio FILE";
    if (!o.audio_start.empty() && !parse_time_iso_utc(o.audio_start))
        return "--audio-start: not an ISO 8601 UTC time: " + o.audio_start;
    return std::nullopt;
}

int run_audio(const Options& o) {
    if (o.audio == "-") return run_audio_pipe(o);
    return run_audio_file(o,
                          o.audio_start.empty() ? std::nullopt : parse_time_iso_utc(o.audio_start));
}

// Ends the run's standard output: a write that failed (a full disk) is one line on standard
// error and status 1; a reader that went away (| head) ends it quietly.
int finish_stdout(int status) {
    std::cout.flush();
    int error = stdout_write_error();
    if (error == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) error = errno;
    if (error == 0 && ::close(STDOUT_FILENO) != 0 && errno != EBADF) error = errno;
    if (error == 0 || error == EPIPE) return status;
    std::cerr << "[-] Write error on standard output: " << std::strerror(error) << '\n';
    return 1;
}

int run_modes(int argc, char** argv, const WindowRunner& open_window) {
    fail_writes_past_the_file_size_limit();
    CLI::App app("Talvori-1 Telemetry Decoder & Ground Station Monitor", "talvori1_decoder");
    Options o;
    add_options(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help() << std::flush;
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << CLI::Formatter().make_usage(&app, app.get_name()) << "error: " << e.what()
                  << '\n';
        return 2;
    }
    if (const auto modes = two_modes(o)) {
        std::cerr << "error: " << *modes << '\n';
        return 2;
    }

    if (!o.terminal_action() || o.gui) {
        if (const std::optional<int> status = open_window(argc, argv)) return *status;
        print(
            "[-] Interface gráfica indisponível (Qt 6 Widgets não encontrado). "
            "Executando em modo terminal (CLI).");
    }
    if (o.cli_test) {
        run_self_test();
        return 0;
    }
    if (o.list_audio_devices) return run_list_audio_devices();
    if (o.headless)
        return run_headless_station(o.config.empty() ? get_config_path()
                                                     : std::filesystem::path(o.config));
    if (!o.archive_init.empty()) return run_archive_init(o.archive_init);
    const SkyRequest sky_request{.from = o.from,
                                 .to = o.to,
                                 .json = o.json,
                                 .lat = o.forward.lat,
                                 .lon = o.forward.lon,
                                 .norad_id = o.forward.norad_id};
    if (o.sky.asked()) return run_sky(o.sky, sky_request);
    if (o.alarm.check_limits) {
        return run_check_limits(
            o.alarm,
            {.archive = o.archive, .from = o.from, .to = o.to, .tle = o.sky.tle, .json = o.json});
    }
    if (o.alarm.alarms && o.kss.empty() && o.audio.empty() && !o.listen_agwpe && !o.listen_kiss &&
        !o.listen_audio && o.hexframe.empty()) {
        std::cerr << "error: --alarms needs --kss FILE, --audio FILE, --listen-agwpe, "
                     "--listen-kiss, --listen-audio or a hex frame\n";
        return 2;
    }
    const BeaconSource source{.archive_path = o.archive, .network_url = o.network_archive};
    if ((!o.export_file.empty() || o.passes) && o.archive.empty() && o.network_archive.empty()) {
        std::cerr << "error: --export and --passes need --archive PATH or --network-archive URL\n";
        return 2;
    }
    if (!o.export_file.empty()) return run_export(source, o.export_file, o.from, o.to);
    if (o.passes) return run_pass_list(source, o.sky, sky_request);
    if (!o.network_archive.empty() && o.archive.empty()) {
        std::cerr << "error: --network-archive syncs the archive of --archive PATH\n";
        return 2;
    }
    if (const auto misuse = forward_misuse(o)) {
        std::cerr << "error: " << *misuse << '\n';
        return 2;
    }
    if (const auto misuse = audio_misuse(o)) {
        std::cerr << "error: " << *misuse << '\n';
        return 2;
    }
    if (o.forward.outbox) return run_outbox(o.archive);
    if (o.listen_agwpe || o.listen_kiss) return run_listening(o);
    if (o.listen_audio) return run_listen_audio(o);
    if (!o.kss.empty()) return run_kss(o);
    if (!o.audio.empty()) return run_audio(o);
    if (!o.hexframe.empty()) return run_hex(o);
    return 0;
}

}  // namespace

int run_cli(int argc, char** argv, const WindowRunner& open_window) {
    write_cout_to_the_descriptor();
    return finish_stdout(run_modes(argc, argv, open_window));
}

}  // namespace talvori
