// The injector page: hex batches, the sample frames and recordings, through scripted dialogs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "beacon_builder.hpp"
#include "builtin_frames.hpp"
#include "check_box.hpp"
#include "emoji_text.hpp"
#include "g3ruh_modulator.hpp"
#include "hex.hpp"
#include "injector_page.hpp"
#include "kiss.hpp"
#include "recording.hpp"
#include "recording_batch.hpp"
#include "recording_load.hpp"
#include "telemetry_plot_view.hpp"
#include "wav_file.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

// Uptime is id hours, so every beacon built here carries distinct values.
Bytes beacon(std::uint8_t id, std::uint16_t battery_mv) {
    tools::BeaconValues v;
    v.beacon_id = id;
    v.battery_mv = battery_mv;
    v.uptime_sec = 3600u * id;
    return tools::ax25_ui_frame("CQ", "QT7KNX", tools::beacon_payload(v));
}

// The KISS timestamp payload is the millisecond count in 8 big-endian bytes. Each loop step fills
// the next byte from the end and shifts ms right by 8, so 0x0102 becomes 00 00 00 00 00 00 01 02.
Bytes timestamp(std::uint64_t ms) {
    Bytes count(8);
    for (int i = 7; i >= 0; --i, ms >>= 8) count[static_cast<std::size_t>(i)] = ms & 0xFF;
    return kiss_frame(KSS_TIMESTAMP_CMD, count);
}

// Parts are joined in the order given, which keeps the order of the stamps and frames in a
// recording.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

QString hex_text(const Bytes& bytes) {
    return QString::fromStdString(to_hex(bytes));
}

class InjectorTest : public WindowTest {
  protected:
    // The page is looked up again on every open, since it belongs to the window that open_window()
    // creates.
    InjectorPage& open_injector(const char* config = "{}") {
        write_config(config);
        open_window();
        page = window->findChild<InjectorPage*>();
        return *page;
    }
    QString result() const { return page->inject_result->toPlainText(); }
    QString input() const { return page->inject_entry->toPlainText(); }
    // Runs the window's event loop until the page's recording load has ended.
    bool load_ends(int deadline_ms = 20000) const {
        // qWaitFor runs the event loop until the page stops loading or the deadline passes, and
        // returns which of the two happened.
        return QTest::qWaitFor([this] { return !page->loading(); }, deadline_ms);
    }
    QString write_file(const char* name, const Bytes& content) const {
        QFile file(dir.filePath(name));
        // An EXPECT rather than an ASSERT, so the name is returned even when the file could not be
        // opened.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(content.data()),
                   static_cast<qint64>(content.size()));
        return file.fileName();
    }

    InjectorPage* page = nullptr;
};

TEST_F(InjectorTest, TheInitialFrameDecodesAsTheFirstLine) {
    open_injector();
    // The box starts out holding one sample frame and the result box empty.
    EXPECT_EQ(input(), qs(REAL_LEOP_FRAME));
    EXPECT_EQ(result(), "");
    page->btn_decode->click();
    EXPECT_TRUE(result().startsWith(
        "⚡ [DECODED BATCH]: 1 frame(s) processed. Propagate to Dashboard: NO\n\n====="))
        << result().toStdString();
    EXPECT_TRUE(result().contains("Origin: Injector:#1 "));
    // Decoding leaves the input text as it was.
    EXPECT_EQ(input(), qs(REAL_LEOP_FRAME));
    EXPECT_TRUE(dialogs->messages.empty());
}

// One line of every kind, between line ends of every kind.
TEST_F(InjectorTest, ABatchDecodesEveryFrameLineAndReportsEveryInvalidOne) {
    const QString leop_lower_spaced =
        qs(REAL_LEOP_FRAME).toLower().replace(' ', "").split("").join(' ');
    const QString test_vector_tabbed =
        hex_text(read_hex(FULL_TEST_FRAME).bytes.value()).replace(' ', '\t');
    const QStringList lines = {
        "# a comment",
        "",
        leop_lower_spaced,  // #1: lower case, a blank between every digit
        "ZZ",               // #2
        "   # a note",
        test_vector_tabbed,                        // #3: tabs between pairs
        "C0 0\t0 C0",                              // #4: a tab inside a pair
        "ABC",                                     // #5: a digit without its partner
        "\u3000C0 00 41 42 43 44 45 46 C0\u00A0",  // #6: Unicode blanks at both ends
    };
    const QStringList line_ends = {"\n",        "\r\n",      "\r",         QChar(0x2028),
                                   QChar(0x85), QChar(0x0B), QChar(0x0C),  QChar(0x1C),
                                   QChar(0x1D), QChar(0x1E), QChar(0x2029)};
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i) text += lines[i] + line_ends[i % line_ends.size()];

    struct Case {
        const char* lang;
        QString summary, label, invalid[3];
    };
    const Case cases[] = {
        {"en",
         "⚡ [DECODED BATCH]: 3 frame(s) processed. Propagate to Dashboard: NO\n\n",
         "Origin: Injector:#",
         {"[-] Line #2: Invalid hex (non-hexadecimal character 'Z' at line 4, column 1)",
          "[-] Line #4: Invalid hex (white space (byte 0x09) inside a pair at line 7, column 5)",
          "[-] Line #5: Invalid hex (odd number of hex digits: 'C' at line 8, column 3 has no "
          "partner)"}},
        {"pt",
         "⚡ [LOTE DECODIFICADO]: 3 frame(s) processado(s). Propagar para Dashboard: NÃO\n\n",
         "Origem: Injetor:#",
         {"[-] Linha #2: Hex inválido (non-hexadecimal character 'Z' at line 4, column 1)",
          "[-] Linha #4: Hex inválido (white space (byte 0x09) inside a pair at line 7, column 5)",
          "[-] Linha #5: Hex inválido (odd number of hex digits: 'C' at line 8, column 3 has no "
          "partner)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        open_injector(c.lang == std::string("en") ? "{}" : R"({"language": "pt"})");
        page->_set_inject_text(text);
        const QString before = input();
        page->btn_decode->click();
        const QString r = result();
        EXPECT_TRUE(r.startsWith(c.summary)) << r.toStdString();
        for (const QString& line : c.invalid)
            EXPECT_TRUE(r.split('\n').contains(line)) << line.toStdString();
        // Decoded frames keep the number of their data line, so #1, #3 and #6 appear. Invalid
        // lines get no label, and there is no #7.
        for (int n : {1, 3, 6}) EXPECT_TRUE(r.contains(c.label + QString::number(n))) << n;
        for (int n : {2, 4, 5, 7}) EXPECT_FALSE(r.contains(c.label + QString::number(n))) << n;
        EXPECT_EQ(input(), before);
        // The propagate box is off by default, as the "NO" in the summary shows.
        EXPECT_EQ(window->received_frames_count, 0) << "not propagated";
    }
}

TEST_F(InjectorTest, PropagatedFramesReachTheDashboardInBatchOrder) {
    open_injector();
    // The click switches propagation on. The invalid XY line is reported, but the three beacons
    // around it still reach the dashboard.
    page->chk_propagate->click();
    page->_set_inject_text(hex_text(beacon(1, 7100)) + "\nXY\n" + hex_text(beacon(2, 7200)) + "\n" +
                           hex_text(beacon(3, 7300)));
    page->btn_decode->click();
    EXPECT_TRUE(result().startsWith(
        "⚡ [DECODED BATCH]: 3 frame(s) processed. Propagate to Dashboard: YES\n\n"));
    EXPECT_EQ(window->received_frames_count, 3);
    EXPECT_EQ(shown_text("pkt_counter_lbl"), "Packets: 3");
    // The battery card shows the last frame in batch order, 7300 mV.
    EXPECT_EQ(shown_text("card_bat_val"), "7.300 V");
    EXPECT_EQ(window->findChild<TelemetryMultiPlotView*>()->points().size(), 3u);
}

TEST_F(InjectorTest, SampleAndClearButtonsAndTheEmptyBoxWarnings) {
    open_injector();
    page->btn_load_test->click();
    EXPECT_EQ(input(), qs(FULL_TEST_FRAME));
    // 430 hex digits with no separators are the 215 bytes reported as Raw Size.
    EXPECT_EQ(input().size(), 430);
    page->btn_decode->click();
    EXPECT_TRUE(result().contains("Origin: Injector:#1  |  Raw Size: 215B  |"));
    const QString last_result = result();
    page->btn_clear_inject->click();
    EXPECT_EQ(input(), "");
    EXPECT_EQ(result(), last_result) << "the result box keeps its text";

    struct Case {
        QString box;
        const char* lang;
        QString title, text;
    };
    // A box holding only blanks of any kind gets the paste warning; one holding only comments gets
    // the no-data warning.
    const Case cases[] = {
        {"", "en", "Warning", "Please paste a hexadecimal frame to decode."},
        {" \u2029\t\u3000", "pt", "Aviso",
         "Por favor, cole um frame hexadecimal para decodificar."},
        {"# only a comment\n\n   # and a note\n", "en", "Warning", "No hexadecimal data found."},
        {"# só um comentário", "pt", "Aviso", "Nenhum dado hexadecimal encontrado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The language is switched on the open window, so the warnings come out in each case's
        // language.
        window->_apply_language(c.lang);
        dialogs->messages.clear();
        page->_set_inject_text(c.box);
        const QString before = input();
        page->btn_decode->click();
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].kind, MessageKind::warning);
        EXPECT_EQ(dialogs->messages[0].title, c.title);
        EXPECT_EQ(dialogs->messages[0].text, c.text);
        EXPECT_EQ(result(), last_result);
        EXPECT_EQ(input(), before);
    }
}

TEST_F(InjectorTest, RecordingsThatGiveNothingLeaveThePageAsItWas) {
    open_injector();
    // A stamp and a short frame that does not carry the satellite's signature, so the file yields
    // no frame.
    const QString no_signature = write_file(
        "other.kss", cat({timestamp(1757167402999), kiss_frame(0, Bytes{0x82, 0xA0, 0x40})}));
    const QTemporaryDir empty_resources;
    // An empty resource directory makes the reference recording's button find no file.
    page->resource_dir = empty_resources.path().toStdString();
    const QString reference = QDir(empty_resources.path()).filePath(REFERENCE_RECORDING);

    struct Case {
        std::function<void()> act;
        MessageKind kind;
        QString title, text;
    };
    const Case cases[] = {
        {[&] { page->_process_kss_bytes(no_signature); }, MessageKind::warning, "No Frame",
         "No frame with Talvori-1 signature (TL1.0) was detected in file:\nother.kss"},
        {[&] { page->_process_kss_bytes(dir.filePath("missing.kss")); }, MessageKind::error,
         "Read Error", "No such file or directory"},
        {[&] { page->_process_kss_bytes(dir.path()); }, MessageKind::error, "Read Error",
         "Is a directory"},
        {[&] { page->btn_qn5rva->click(); }, MessageKind::error, "File Not Found",
         "File not found:\n" + reference},
        {[&] { page->btn_load_kss->click(); }, MessageKind::info, "", ""},  // cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        dialogs->messages.clear();
        c.act();
        ASSERT_TRUE(load_ends());
        if (c.title.isEmpty()) {
            EXPECT_TRUE(dialogs->messages.empty());
        } else {
            ASSERT_EQ(dialogs->messages.size(), 1u);
            EXPECT_EQ(dialogs->messages[0].kind, c.kind);
            EXPECT_EQ(dialogs->messages[0].title, c.title);
            EXPECT_EQ(dialogs->messages[0].text, c.text);
        }
        EXPECT_EQ(result(), "");
        EXPECT_EQ(input(), qs(REAL_LEOP_FRAME));
    }
    // Of the cases, only the load button asks for a file.
    ASSERT_EQ(dialogs->file_requests.size(), 1u);
    EXPECT_EQ(dialogs->file_requests[0].title, "Select .KSS or RAW recording file");
    EXPECT_EQ(dialogs->file_requests[0].filters,
              QStringList(
                  {"KSS / Binary / Audio Files (*.kss *.bin *.raw *.txt *.wav *.flac *.ogg *.opus)",
                   "All Files (*)"}));

    window->_apply_language("pt");
    dialogs->messages.clear();
    page->btn_qn5rva->click();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].title, "Arquivo Não Encontrado");
    EXPECT_EQ(dialogs->messages[0].text, "Não foi encontrado:\n" + reference);
}

// Two frames, with and without recorded times; the report is the one that `--kss` prints.
TEST_F(InjectorTest, ARecordingFillsBothBoxesAndReportsItsPassPeriod) {
    const Bytes first = beacon(7, 7400), second = beacon(8, 7500);
    const std::string aprs = "=2332.50S/04652.10W-portable";
    const Bytes other_station =
        tools::ax25_ui_frame("APRS", "PY2KQA", Bytes(aprs.begin(), aprs.end()));
    struct Case {
        const char* name;
        Bytes content;
        const char* lang;
        bool propagate;
        QString info;
        const char* last_plotted = "";  // clock time of the last plot point when propagated
    };
    const Case cases[] = {
        {"stamped.kss",
         cat({timestamp(1757167402999), kiss_frame(0, first), kiss_frame(0, other_station),
              timestamp(1757167500123), kiss_frame(0, second)}),
         "en", false,
         "2 Talvori-1 frames successfully extracted from file!\n\n⏱️ Captured pass period:\n"
         "From: 2025-09-06 14:03:22 UTC\nTo:   2025-09-06 14:05:00 UTC\n\nData has been "
         "displayed below in the Injector tab (propagation option is unchecked)."},
        {"gravação.kss",
         cat({timestamp(1757167402999), kiss_frame(0, first), kiss_frame(0, second)}), "pt", true,
         "2 frames Talvori-1 extraídos com sucesso do arquivo!\n\n⏱️ Período da passagem "
         "capturada:\nDe:  2025-09-06 14:03:22 UTC\nAté: 2025-09-06 14:03:22 UTC\n\nOs frames "
         "foram propagados para o Dashboard, Gráficos e Sensores com seus horários reais.",
         "14:03:22"},
        {"plain.kss", cat({kiss_frame(0, first), kiss_frame(0, second)}), "en", false,
         "2 Talvori-1 frames successfully extracted from file!\n\nData has been displayed below "
         "in the Injector tab (propagation option is unchecked)."},
        {"late_stamp.kss",
         cat({kiss_frame(0, first), timestamp(1757167500123), kiss_frame(0, second)}), "en", true,
         "2 Talvori-1 frames successfully extracted from file!\n\n⏱️ Captured pass period:\n"
         "From: (no time stamp before the first time-stamp record)\nTo:   2025-09-06 14:05:00 "
         "UTC\n\nFrames have been propagated to Dashboard, Plots and Sensors with their real "
         "timestamps.",
         "14:05:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_injector(c.lang == std::string("en") ? "{}" : R"({"language": "pt"})");
        if (c.propagate) page->chk_propagate->click();
        page->_process_kss_bytes(write_file(c.name, c.content));
        ASSERT_TRUE(load_ends());

        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].kind, MessageKind::info);
        EXPECT_EQ(dialogs->messages[0].title,
                  c.lang == std::string("en") ? "Decoded Batch" : "Lote Decodificado");
        EXPECT_EQ(dialogs->messages[0].text, c.info);
        EXPECT_EQ(window->received_frames_count, c.propagate ? 2 : 0);
        if (c.propagate) {
            // The dashboard shows the last frame's recorded time.
            const auto& points = window->findChild<TelemetryMultiPlotView*>()->points();
            ASSERT_EQ(points.size(), 2u);
            EXPECT_EQ(points.back().time, c.last_plotted);
            EXPECT_TRUE(shown_text("reception_bar").contains(c.last_plotted));
        }
        // The same bytes decoded without the page give the report text to compare against.
        const auto batch = decode_recording(c.name, c.content, c.lang, c.propagate);
        ASSERT_TRUE(batch.has_value());
        // Frames without a recorded time carry the current one: only recordings stamped from
        // their first frame on repeat.
        if (std::string(c.name) != "plain.kss" && std::string(c.name) != "late_stamp.kss") {
            EXPECT_EQ(result(), QString::fromStdString(batch->text));
        }
        EXPECT_TRUE(result().contains("\n\n--- [ FRAME #1 " +
                                      QString(c.lang == std::string("en") ? "OF" : "DE") +
                                      " 2 ] ---\n"));
        EXPECT_TRUE(result().contains(QString::fromUtf8(c.name) + ":#2 "));
        // The input box gets a comment line naming the file and the first frame's KISS bytes in
        // hex.
        EXPECT_EQ(input(),
                  (c.lang == std::string("en") ? "# Loaded file: " : "# Arquivo carregado: ") +
                      QString::fromUtf8(c.name) + " (2 frames)\n" + hex_text(kiss_frame(0, first)));

        // The input box now decodes the first frame again, its comment line skipped.
        page->btn_decode->click();
        EXPECT_TRUE(
            result().contains(c.lang == std::string("en") ? "Injector:#1 " : "Injetor:#1 "));
        // Only the first frame was put in the input box, so no second report appears.
        EXPECT_FALSE(result().contains("#2"));
    }
}

// An audio file goes through the built-in modem as a recording goes through its walk: off the
// window thread, its frames timed from the file's name and labelled with it.
TEST_F(InjectorTest, AnAudioFileIsDemodulatedIntoABatch) {
    open_injector();
    page->chk_propagate->click();
    // The time in the file name is what the reported From time is read from.
    const QString path = dir.filePath("satnogs_8123456_2026-09-06T14-03-22.wav");
    ASSERT_TRUE(tools::write_audio_file(QFile::encodeName(path).toStdString(),
                                        modulate_g3ruh({beacon(7, 7400), beacon(8, 7500)}, {}),
                                        48000));
    page->_process_kss_bytes(path);
    ASSERT_TRUE(load_ends());

    EXPECT_EQ(window->received_frames_count, 2);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MessageKind::info);
    EXPECT_TRUE(dialogs->messages[0].text.contains("From: 2026-09-06 14:03:22 UTC"))
        << dialogs->messages[0].text.toStdString();
    EXPECT_TRUE(result().startsWith(
        "📂 [LOADED AUDIO FILE]: satnogs_8123456_2026-09-06T14-03-22.wav (48000 Hz)\n"));
    EXPECT_TRUE(result().contains("\n\n--- [ FRAME #2 ] ---\n"));
    EXPECT_TRUE(result().contains("Origin: AUDIO:satnogs_8123456_2026-09-06T14-03-22.wav  |"));
    EXPECT_TRUE(result().endsWith("🎯 Frames decoded from the audio: 2"));
}

TEST_F(InjectorTest, TheReferenceRecordingReplaysAPassOfTheSatellite) {
    open_injector();
    page->resource_dir = TALVORI_SOURCE_DIR "/resources";
    page->chk_propagate->click();
    page->btn_qn5rva->click();
    ASSERT_TRUE(load_ends());
    ASSERT_EQ(dialogs->messages.size(), 1u);
    const QString info = dialogs->messages[0].text;
    EXPECT_TRUE(info.contains("Talvori-1 frames successfully extracted from file!"))
        << info.toStdString();
    EXPECT_TRUE(info.contains("From: 2026-09-06 14:0")) << info.toStdString();
    EXPECT_TRUE(
        result().startsWith("📂 [LOADED .KSS FILE]: 2026-09-06_qn5rva_portable_talvori-1.kss ("));
    // The number of frames in the reference recording is bounded rather than fixed.
    EXPECT_GE(window->received_frames_count, 30);
    EXPECT_LE(window->received_frames_count, 60);
}

// Error places name the character as typed and count the box's own lines and columns, comment
// and empty lines included.
TEST_F(InjectorTest, InvalidHexNamesTheLineAndColumnAsTyped) {
    struct Case {
        QString box, error;
    };
    const Case cases[] = {
        {"C0 00 ZZ", "non-hexadecimal character 'Z' at line 1, column 7"},
        {"# comment\n\n  C0 é0", "non-hexadecimal character 'é' at line 3, column 6"},
        {"# C0 00\r\n\u3000\tC0 0Z", "non-hexadecimal character 'Z' at line 2, column 7"},
        {"c 0 0\t0", "white space (byte 0x09) inside a pair at line 1, column 6"},
        {"C0\u00A000", "non-hexadecimal character U+00A0 at line 1, column 3"},
        {"\n\n C0 0", "odd number of hex digits: '0' at line 3, column 5 has no partner"},
    };
    open_injector();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        page->_set_inject_text(c.box);
        page->btn_decode->click();
        // Each box holds one data line, so the error is for Line #1 and is the last line of the
        // result.
        EXPECT_EQ(result().split('\n').last(), "[-] Line #1: Invalid hex (" + c.error + ")");
    }
}

// Opens the FIFO for writing once the deadline has passed, so that a reader blocked in its open
// goes on and the test fails instead of hanging.
class FifoWatchdog {
  public:
    // The thread waits up to 10 s for done_. Only if the deadline passes does it open the FIFO for
    // writing; a non-blocking open for writing succeeds only while a reader has it open, and then
    // lets that reader's open return.
    explicit FifoWatchdog(std::string path)
        : thread_([this, path = std::move(path)] {
              std::unique_lock lock(mutex_);
              if (done_changed_.wait_for(lock, std::chrono::seconds(10), [this] { return done_; }))
                  return;
              const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0) ::close(fd);
          }) {}
    // done_ is set under the lock before notifying, so the waiting thread cannot miss it and ends
    // at once when the load finished in time.
    ~FifoWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    // Declared last, so the mutex, condition variable and flag are constructed before the thread
    // starts using them.
    std::thread thread_;
};

TEST_F(InjectorTest, OnlyRegularFilesAreRead) {
    open_injector();
    const std::string fifo = dir.filePath("modem.fifo").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Both a FIFO and a character device must be refused with the same read error and leave both
    // boxes untouched.
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        dialogs->messages.clear();
        {
            // The watchdog is scoped to each load and joined before the messages are checked; for
            // /dev/zero it still watches the FIFO, where no reader waits.
            const FifoWatchdog watchdog(fifo);
            page->_process_kss_bytes(QString::fromStdString(path));
            ASSERT_TRUE(load_ends(10000));
        }
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_EQ(dialogs->messages[0].kind, MessageKind::error);
        EXPECT_EQ(dialogs->messages[0].title, "Read Error");
        EXPECT_EQ(dialogs->messages[0].text, "not a regular file");
        EXPECT_EQ(result(), "");
        EXPECT_EQ(input(), qs(REAL_LEOP_FRAME));
    }
}

// count beacons, all stamped with one recorded time so that their reports never change.
Bytes stamped_beacons(std::size_t count) {
    // A single stamp at the start gives every frame the same recorded time.
    Bytes content = timestamp(1757167402999);
    for (std::size_t i = 0; i < count; ++i) {
        const Bytes frame = kiss_frame(
            0, beacon(static_cast<std::uint8_t>(i), static_cast<std::uint16_t>(7000 + i)));
        content.insert(content.end(), frame.begin(), frame.end());
    }
    return content;
}

// The box shows the reports of the first 2,000 frames as the whole batch text has them, then
// one line for the rest; every frame still reaches the dashboard, in order.
TEST_F(InjectorTest, ALongRecordingShowsTheFirstReportsAndCountsTheRest) {
    // SHOWN_REPORTS reports are shown and 3 frames are left to be counted.
    const std::size_t frames = SHOWN_REPORTS + 3;
    const Bytes content = stamped_beacons(frames);
    struct Case {
        const char* lang;
        bool propagate;
        QString more;
    };
    const Case cases[] = {
        {"en", true, "➕ 3 more frame(s) decoded; the reports above are those of the first 2000."},
        {"pt", false,
         "➕ 3 frame(s) decodificado(s) a mais; os relatórios acima são os dos primeiros 2000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        open_injector(c.lang == std::string("en") ? "{}" : R"({"language": "pt"})");
        if (c.propagate) page->chk_propagate->click();
        page->_process_kss_bytes(write_file("long.kss", content));
        // Loading has already started and not yet finished when the call returns, so the load row
        // is visible.
        EXPECT_FALSE(page->load_row->isHidden());
        ASSERT_TRUE(load_ends());

        const std::string whole = decode_recording("long.kss", content, c.lang, c.propagate)->text;
        // The first frame past the shown reports marks where the box's text stops.
        const std::string cut = c.lang == std::string("en") ? "\n\n--- [ FRAME #2001 OF 2003"
                                                            : "\n\n--- [ FRAME #2001 DE 2003";
        ASSERT_NE(whole.find(cut), std::string::npos);
        EXPECT_EQ(result(), qs(whole.substr(0, whole.find(cut))) + "\n\n" + c.more);
        if (c.propagate) {
            EXPECT_EQ(window->received_frames_count, static_cast<int>(frames));
            // The last of 2003 frames has i = 2002, so 7000+2002 = 9002 mV, shown as 9.002 V.
            EXPECT_EQ(shown_text("card_bat_val"), "9.002 V") << "the last frame is shown";
        }
        // Once loaded, the load row hides and decoding is possible again.
        EXPECT_TRUE(page->load_row->isHidden());
        EXPECT_TRUE(page->btn_decode->isEnabled());
    }
}

// The reports go into the box without the highlighter laying out every line: still every line
// with an emoji, and no other, has the colour emoji font.
TEST_F(InjectorTest, ALoadedRecordingHasItsEmojiInColour) {
    open_injector();
    page->_process_kss_bytes(write_file("pass.kss", stamped_beacons(3)));
    ASSERT_TRUE(load_ends());
    int emoji_lines = 0;
    for (QTextBlock b = page->inject_result->document()->begin(); b.isValid(); b = b.next()) {
        const QString line = b.text();
        bool emoji = false;
        // A line counts as having an emoji when any position in it starts an emoji run.
        for (qsizetype i = 0; i < line.size() && !emoji; ++i) emoji = emoji_run_at(line, i) > 0;
        // The layout's format ranges are where the emoji font has to be applied to the line.
        const QList<QTextLayout::FormatRange> ranges = b.layout()->formats();
        const bool coloured = std::any_of(ranges.begin(), ranges.end(), [](const auto& r) {
            return r.format.fontFamilies().toStringList().contains(EMOJI_FAMILY);
        });
        EXPECT_EQ(coloured, emoji) << line.toStdString();
        emoji_lines += emoji ? 1 : 0;
    }
    EXPECT_GE(emoji_lines, 1) << "the header's ⏱️ at least";
}

// While a large recording propagates, the counter and the cards show the last frame's values at
// most ten times a second; a cancel takes effect at once: no frame is taken in after it.
TEST_F(InjectorTest, APropagatingRecordingShowsAtMostTenTimesASecondAndStopsAtCancel) {
    open_injector();
    window->show();
    page->chk_propagate->click();
    const auto* counter = find<QLabel>("pkt_counter_lbl");
    // Every change of the counter that the event loop lets through between the page's looks.
    int changes = 0;
    QString seen = counter->text();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (counter->text() == seen) return;
        seen = counter->text();
        ++changes;
    });
    watch.start(0);
    QElapsedTimer loading;
    loading.start();
    page->_process_kss_bytes(write_file("big.kss", stamped_beacons(20000)));
    // Waiting until 5000 frames are in means the load is well under way when cancel is pressed.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->received_frames_count >= 5000; }, 20000));
    const qint64 elapsed = loading.elapsed();
    // Example: 950 ms with a period of 100 ms allows at most 9+1 = 10 changes.
    EXPECT_LE(changes, elapsed / SHOW_PERIOD_MS + 1)
        << changes << " showings in " << elapsed << " ms";

    const int at_cancel = window->received_frames_count;
    QElapsedTimer since_cancel;
    since_cancel.start();
    page->btn_cancel_load->click();
    ASSERT_TRUE(load_ends());
    // The time from cancel to end is recorded as a property of the test in its report.
    RecordProperty("cancel_to_end_ms", static_cast<int>(since_cancel.elapsed()));
    // No frame is taken in after the cancel.
    EXPECT_EQ(window->received_frames_count, at_cancel);
    EXPECT_EQ(shown_text("pkt_counter_lbl"), QStringLiteral("Packets: %1").arg(at_cancel));
}

TEST_F(InjectorTest, CancelAndCloseEndALoad) {
    const Bytes content = stamped_beacons(20000);
    // The same load is stopped once by cancel and once by closing the window.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "cancel");
        open_injector();
        window->show();
        page->chk_propagate->click();
        page->_process_kss_bytes(write_file("big.kss", content));
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->received_frames_count > 0; }, 20000));
        EXPECT_FALSE(page->load_row->isHidden());
        EXPECT_FALSE(page->btn_decode->isEnabled());
        if (close) {
            window->close();
            // Closing stops and joins the load before it returns, so there is no wait here.
            EXPECT_FALSE(page->loading()) << "stopped and joined";
        } else {
            page->btn_cancel_load->click();
            ASSERT_TRUE(load_ends());
            EXPECT_TRUE(result().startsWith("⛔ [LOAD CANCELLED]: big.kss ("))
                << result().toStdString();
            // The cancel report comes first, followed by the header of the partly loaded file.
            EXPECT_TRUE(result().contains(" frame(s) decoded)\n\n📂 [LOADED .KSS FILE]: big.kss ("));
        }
        // Some frames were dropped by stopping early.
        EXPECT_LT(window->received_frames_count, 20000);
        EXPECT_TRUE(dialogs->messages.empty());
        // A stopped load leaves the input box as it was.
        EXPECT_EQ(input(), qs(REAL_LEOP_FRAME));
    }
}

}  // namespace
}  // namespace talvori
