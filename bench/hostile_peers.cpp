// Peak memory of a link client under each hostile peer, and of `--kss` on a 500 MB recording.
// Every case runs in a fresh child process (this program again, or talvori1_decoder) and its peak
// resident set comes from wait4; the scripted server runs in this process.
//
// Usage: hostile_peers                 (the table)
//        hostile_peers client PROTO PORT once|cycles|stop-after-2s   (one child, internal)
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/files.hpp"
#include "decoder/hex.hpp"
#include "decoder/sample_frames.hpp"
#include "fake_peer.hpp"
#include "link/agwpe_packet.hpp"
#include "link/agwpe_receiver.hpp"
#include "link/kiss_receiver.hpp"
#include "link_test_helpers.hpp"

namespace talvori {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FakePeer;
using Clock = std::chrono::steady_clock;

// --- the child: one client run, its last failure line printed for the table -----------------

int run_client(const std::string& proto, int port, const std::string& mode) {
    // One stop signal serves every run of the loop below and the stopper thread. Only the stopper,
    // started in stop-after-2s mode, sets it here; in the other modes nothing in this function
    // sets it.
    auto stop = std::make_shared<StopSignal>();
    // "-" is printed when no failure line arrived, so the table's last column is never empty.
    std::string last_failure = "-";
    std::size_t frames = 0;
    // Events are dropped once seen, as the window's queue drops them once drained.
    const ReceiverCallback callback = [&](ReceiverEvent e) {
        if (std::holds_alternative<FrameEvent>(e)) ++frames;
        // Only the latest status line starting with "[-]" is kept, so the table shows the last
        // failure even when other status lines came after it.
        if (const auto* status = std::get_if<StatusEvent>(&e);
            status && status->line.starts_with("[-]"))
            last_failure = status->line;
    };
    // The thread is started only in stop-after-2s mode; joinable() below tells whether there is
    // one to join.
    std::thread stopper;
    if (mode == "stop-after-2s") {
        stopper = std::thread([&] {
            // The wait ends after two seconds unless the signal is set sooner. The signal is then
            // set for the receiver.
            stop->wait_for(2s);
            stop->set();
        });
    }
    // In cycles mode the client connects 1,000 times to the same server, whose script for those
    // cases does nothing with the connection.
    const int runs = mode == "cycles" ? 1000 : 1;
    for (int i = 0; i < runs; ++i) {
        if (proto == "AGWPE") {
            run_agwpe_receiver("127.0.0.1", port, callback, stop, false);
        } else {
            run_kiss_receiver("127.0.0.1", port, callback, stop, false);
        }
    }
    if (stopper.joinable()) stopper.join();
    // This line is the child's whole standard output. measure reads it back into the table's last
    // column.
    fmt::print("{} frame(s); {}\n", frames, last_failure);
    return 0;
}

// --- the parent: servers, children and the table ---------------------------------------------

struct Outcome {
    double peak_mib = 0;
    double seconds = 0;
    // The exit code, or 128 plus the signal number when a signal ended the child. For example,
    // SIGKILL (9) gives 137.
    int status = -1;
    std::string output;
};

// Runs argv as a child with its standard output in a file; returns its peak memory and output.
Outcome measure(const std::vector<std::string>& argv, bool keep_output = true) {
    // The name carries the parent's pid, so two tables run at once use different files. Each call
    // truncates the file and, when the output is kept, removes it afterwards.
    const fs::path out = fs::temp_directory_path() / fmt::format("hostile_peers_{}.out", getpid());
    const auto began = Clock::now();
    const pid_t pid = fork();
    // In the child, standard output goes to the file, or to /dev/null when the output is not
    // wanted. execv then replaces the process, so argv[0] must be a path, because execv does not
    // search PATH. If execv fails, _exit(127) ends the child without running this program's
    // destructors.
    if (pid == 0) {
        const int fd =
            ::open(keep_output ? out.c_str() : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and also returns its resource usage, so ru_maxrss is the child's peak
    // and not the parent's.
    wait4(pid, &status, 0, &usage);
    Outcome o;
    o.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    o.peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (keep_output) {
        const FileRead r = read_file_bytes(out.string());
        o.output.assign(r.bytes.begin(), r.bytes.end());
        while (!o.output.empty() && o.output.back() == '\n') o.output.pop_back();
        fs::remove(out);
    }
    return o;
}

// The total bytes of the packets agwpe_handshake builds for "WQX". The AGWPE scripts read exactly
// this many bytes from the client before doing their part.
std::size_t handshake_size() {
    std::size_t n = 0;
    for (const Bytes& p : agwpe_handshake("WQX")) n += p.size();
    return n;
}

// An AGWPE server takes the handshake first, so that its close is an orderly end of stream.
FakePeer::Script agwpe(std::function<void(TcpSocket&)> part) {
    return [part](TcpSocket& conn) {
        test::read_exactly(conn, handshake_size());
        part(conn);
    };
}

// name and proto fill the table's first two columns, and mode is the child's last argument. script
// is what the fake server does with the accepted connection.
struct Case {
    std::string name;
    std::string proto;
    std::string mode;
    FakePeer::Script script;
};

std::vector<Case> cases() {
    const Bytes beacon = test::hex(FULL_TEST_FRAME);
    const Bytes kiss_beacon = test::hex(REAL_LEOP_FRAME);
    // Holds the connection open until the client closes it or 30 s pass.
    const auto quiet = [](TcpSocket& conn) { test::wait_for_close(conn, 30s); };
    // Sends the bytes one at a time, 5 ms apart, with a 1.2 s pause before the middle byte. For
    // 100 bytes the pause comes before byte 50. It gives up at the first send that fails.
    const auto drip = [](Bytes wire) {
        return [wire](TcpSocket& conn) {
            for (std::size_t i = 0; i < wire.size(); ++i) {
                if (i == wire.size() / 2) std::this_thread::sleep_for(1200ms);
                std::this_thread::sleep_for(5ms);
                if (!test::try_send(conn, ByteView(wire).subspan(i, 1))) return;
            }
        };
    };
    // The packet's data is a zero byte followed by the beacon.
    const Bytes agwpe_beacon = test::agwpe_packet('K', test::cat({{0}, beacon}));
    return {
        {"baseline: one beacon, then a quiet peer", "AGWPE", "stop-after-2s",
         agwpe([=](TcpSocket& conn) {
             test::try_send(conn, agwpe_beacon);
             quiet(conn);
         })},
        {"baseline: one beacon, then a quiet peer", "KISS", "stop-after-2s",
         [=](TcpSocket& conn) {
             test::try_send(conn, kiss_beacon);
             quiet(conn);
         }},
        {"header announcing 4 GiB", "AGWPE", "once", agwpe([=](TcpSocket& conn) {
             // Only the header is sent, with 0xFFFFFFFF as its last argument and no data after it;
             // then the peer goes quiet.
             test::try_send(conn, _agwpe_header(0, 'K', "", "", 0xFFFFFFFF));
             quiet(conn);
         })},
        {"packet of exactly 1 MiB (the limit)", "AGWPE", "once", agwpe([](TcpSocket& conn) {
             // The data is exactly AGWPE_MAX_DATA_LEN bytes, and the peer returns once it is sent.
             test::try_send(conn, test::agwpe_packet('K', Bytes(AGWPE_MAX_DATA_LEN, 0x41)));
         })},
        {"100 MB without a closing FEND", "KISS", "once",
         [](TcpSocket& conn) {
             // "C0 00" opens a frame. The 100 sends of 1 MiB after it never close it.
             test::try_send(conn, test::hex("C0 00"));
             const Bytes megabyte(1024 * 1024, 0x41);
             for (int i = 0; i < 100; ++i) test::try_send(conn, megabyte);
         }},
        {"frame of 1 MiB (the limit)", "KISS", "once",
         [](TcpSocket& conn) {
             // With the opening two bytes, the bytes before the closing C0 come to exactly
             // KISS_MAX_BUFFER.
             test::try_send(conn,
                            test::cat({{0xC0, 0x00}, Bytes(KISS_MAX_BUFFER - 2, 0x41), {0xC0}}));
         }},
        {"reset in the middle of a packet", "AGWPE", "once", agwpe([=](TcpSocket& conn) {
             // Half a packet, then a reset instead of an orderly close.
             test::try_send(conn, ByteView(agwpe_beacon).first(agwpe_beacon.size() / 2));
             test::reset(conn);
         })},
        {"reset in the middle of a frame", "KISS", "once",
         [=](TcpSocket& conn) {
             test::try_send(conn, ByteView(kiss_beacon).first(kiss_beacon.size() / 2));
             test::reset(conn);
         }},
        {"one beacon, a byte every 5 ms, a 1.2 s stall", "AGWPE", "once",
         agwpe([=](TcpSocket& conn) { drip(agwpe_beacon)(conn); })},
        {"one beacon, a byte every 5 ms, a 1.2 s stall", "KISS", "once", drip(kiss_beacon)},
        {"1,000 connect-and-close cycles", "AGWPE", "cycles", [](TcpSocket&) {}},
        {"1,000 connect-and-close cycles", "KISS", "cycles", [](TcpSocket&) {}},
        {"accepts and never answers (stopped after 2 s)", "AGWPE", "stop-after-2s", quiet},
        {"accepts and never answers (stopped after 2 s)", "KISS", "stop-after-2s", quiet},
    };
}

// 500 MB recordings: a sparse file of zeros, and the reference recording repeated.
void recordings(const std::string& exe, const std::string& reference) {
    // Decimal megabytes, matching the table's size column, which divides by 1,000,000.
    constexpr std::size_t SIZE = 500'000'000;
    const fs::path dir = fs::temp_directory_path();
    const fs::path sparse = dir / "hostile_peers_sparse.kss";
    const fs::path pass = dir / "hostile_peers_repeated.kss";
    { std::ofstream create(sparse); }
    fs::resize_file(sparse, SIZE);
    {
        const FileRead one = read_file_bytes(reference);
        std::ofstream out(pass, std::ios::binary);
        // Only whole copies are written, so the file stays at or under SIZE, short of it by less
        // than one reference length.
        for (std::size_t n = 0; n + one.bytes.size() <= SIZE; n += one.bytes.size()) {
            out.write(reinterpret_cast<const char*>(one.bytes.data()),
                      static_cast<std::streamsize>(one.bytes.size()));
        }
    }
    fmt::print("\n| `--kss` recording | size | peak RSS | wall time | exit status |\n");
    fmt::print("|---|---|---|---|---|\n");
    for (const auto& [label, path] : {std::pair{"sparse, zeros only", sparse},
                                      std::pair{"the reference recording repeated", pass}}) {
        // The decoder's output is discarded; only memory, time and exit status go into the table.
        const Outcome o = measure({exe, "--kss", path.string()}, false);
        fmt::print("| {} | {} MB | {:.1f} MiB | {:.1f} s | {} |\n", label,
                   fs::file_size(path) / 1'000'000, o.peak_mib, o.seconds, o.status);
        fs::remove(path);
    }
}

int run_table(const std::string& self, const std::string& exe, const std::string& reference) {
    fmt::print("| Hostile peer | Client | Peak RSS | Over baseline | Last failure line |\n");
    fmt::print("|---|---|---|---|---|\n");
    std::map<std::string, double> baseline;
    for (const Case& c : cases()) {
        // A fresh server for each case, whose port is handed to the child on its command line.
        FakePeer server(c.script);
        const Outcome o = measure({self, "client", c.proto, std::to_string(server.port()), c.mode});
        // The first case seen for each protocol becomes its baseline. cases() lists the two
        // baseline cases first, so every later row is measured against them.
        if (!baseline.contains(c.proto)) baseline[c.proto] = o.peak_mib;
        fmt::print("| {} | {} | {:.1f} MiB | {:+.1f} MiB | {} |\n", c.name, c.proto, o.peak_mib,
                   o.peak_mib - baseline[c.proto], o.output);
    }
    recordings(exe, reference);
    return 0;
}

}  // namespace
}  // namespace talvori

int main(int argc, char** argv) {
    // Five arguments starting with "client" is the child form that measure starts: protocol, port
    // and mode.
    if (argc == 5 && std::string(argv[1]) == "client") {
        return talvori::run_client(argv[2], std::stoi(argv[3]), argv[4]);
    }
    // execv needs this program's own path, which /proc/self/exe gives however the program was
    // started.
    return talvori::run_table(std::filesystem::read_symlink("/proc/self/exe").string(), TALVORI_EXE,
                              TALVORI_REFERENCE_KSS);
}
