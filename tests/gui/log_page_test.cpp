/*
 * Tests for the log page of the ground station window. A fixture opens the window with its
 * automatic log file in a temporary directory. Each test then drives the page through its clear,
 * copy and save buttons, `_append_log` or a language switch, and checks the box text, the scripted
 * clipboard, the file dialogs, the messages and the saved bytes. Copy and save both give the box
 * text plus one closing line feed. A standalone test checks `log_box_form` against texts appended
 * one after another.
 */
#include "log_page.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "frame_report.hpp"
#include "frames.hpp"
#include "log_box.hpp"
#include "refused_save.hpp"
#include "save_request.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

// A status line of the kind appended after the header; the language cases use it to tell a box
// that still starts with the header from one that holds status lines alone.
const QString STATUS_LINE = QStringLiteral("[12:00:00] [*] Connecting to 127.0.0.1:8100 ...\n");

// The window with its automatic log file in the test's directory.
class LogCenter : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // With the shipped limits: a missing limits file would say so in the box.
        write_config(QStringLiteral(R"({"log_file_path": "%1", "limits_path": "%2"})")
                         .arg(auto_log(), TALVORI_SOURCE_DIR "/resources/limits.json")
                         .toUtf8());
        // `open_window` reads the config written just above, so it must come after `write_config`;
        // page and box exist only once the window is open, so they are looked up here.
        open_window();
        page = find<LogPage>("tab_log");
        box = find<QPlainTextEdit>("log_text");
    }

    // The file named as `log_file_path` in the config; a test reads it back as the exact bytes
    // appended, which the box itself cannot show.
    QString auto_log() const { return dir.filePath("talvori1_telemetry.log"); }

    QByteArray file_bytes(const QString& path) const {
        QFile file(path);
        // A missing or unreadable file reads as empty bytes, so an empty result cannot tell "never
        // written" from "written empty".
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The box emptied by its button, then holding text alone.
    void show_only(const QString& text) {
        // Clearing through the button runs the page's own clear path before the text is appended.
        find<QPushButton>("btn_clear_log")->click();
        page->_append_log(text);
    }

    LogPage* page = nullptr;
    QPlainTextEdit* box = nullptr;
};

TEST_F(LogCenter, StartsWithTheHeaderMessage) {
    const QStringList lines = box->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 10);  // the description is four lines; the message ends with "\n\n"
    EXPECT_EQ(lines[0], QString(70, '='));
    EXPECT_EQ(lines[1], "🛰️ TALVORI-1 GROUND STATION LOG CENTER");
    EXPECT_EQ(lines[2], "Session started at: 2026-03-14 06:10:50");
    EXPECT_EQ(lines[3], "Each packet received via AGWPE will be displayed below with:");
    EXPECT_EQ(lines[6], "   3. COMPLETE DECODED TELEMETRY and sensors table");
    EXPECT_EQ(lines[7], QString(70, '='));
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[9], "");
}

TEST_F(LogCenter, LanguageChangeRewritesOnlyAnUntouchedBoxBeforeTheFirstFrame) {
    struct Case {
        const char* name;
        bool clear_first;
        QString appended;
        int frames;
        bool rewritten;
    };
    // Only a box still holding the header, possibly followed by status lines, is rewritten, and
    // only while no frame has arrived; an emptied box, user text, or any received frame keeps the
    // text as it was.
    const Case cases[] = {
        {"empty box", true, "", 0, true},
        {"header and status lines", false, STATUS_LINE, 0, true},
        {"status lines only", true, STATUS_LINE, 0, false},
        {"user text only", true, "my notes about the log center", 0, false},
        {"after a frame", false, STATUS_LINE, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the English header, since the previous case may have left
        // Portuguese text in the box.
        window->_apply_language("en");
        page->_set_initial_log_message();
        // The frame count is set directly, standing for a received frame without decoding one.
        window->received_frames_count = c.frames;
        if (c.clear_first) find<QPushButton>("btn_clear_log")->click();
        page->_append_log(c.appended);
        const QString before = box->toPlainText();

        window->_apply_language("pt");
        if (c.rewritten) {
            EXPECT_EQ(box->toPlainText(), page->_get_initial_log_message());
            EXPECT_TRUE(box->toPlainText().contains("CENTRAL DE LOGS"));
        } else {
            EXPECT_EQ(box->toPlainText(), before);
        }
        // Reset so the next case starts before the first frame.
        window->received_frames_count = 0;
    }
}

TEST_F(LogCenter, AppendAddsTextAsItIsAndClearEmptiesTheBox) {
    find<QPushButton>("btn_clear_log")->click();
    EXPECT_EQ(box->toPlainText(), "");
    page->_append_log("a");
    page->_append_log("b\n");
    page->_append_log("c");
    // No line feed is added between appends: "a", "b\n", "c" read back as "ab\nc".
    EXPECT_EQ(box->toPlainText(), "ab\nc");
}

TEST_F(LogCenter, CopyPutsTheBoxAndItsClosingLineFeedOnTheClipboard) {
    const std::pair<QString, QString> cases[] = {{"", "\n"},
                                                 {"line 1\nline 2", "line 1\nline 2\n"}};
    for (const auto& [text, expected] : cases) {
        show_only(text);
        find<QPushButton>("btn_copy_log")->click();
        EXPECT_EQ(dialogs->clipboard, expected);
    }
    // One info message for each of the two copies, both still in English.
    ASSERT_EQ(dialogs->messages.size(), 2u);
    EXPECT_EQ(dialogs->messages[0].kind, MessageKind::info);
    EXPECT_EQ(dialogs->messages[0].title, "Talvori-1");
    EXPECT_EQ(dialogs->messages[0].text, "All log content copied to Clipboard!");

    // After switching to Portuguese, the same button answers in Portuguese.
    window->_apply_language("pt");
    find<QPushButton>("btn_copy_log")->click();
    EXPECT_EQ(dialogs->messages.back().text,
              "Todo o conteúdo do log foi copiado para a Área de Transferência!");
}

TEST_F(LogCenter, SaveWritesTheBoxAndItsClosingLineFeed) {
    struct Case {
        const char* name;
        QString box_text;
        QString answer;  // empty: the dialog is cancelled
        QByteArray file;
    };
    const QString path = dir.filePath("saved.txt");
    // The cases run in order against one path: the cancelled case expects the "\n" written by the
    // empty-box save before it.
    const Case cases[] = {
        {"report with emoji", "🛰️ frame\n[12:00:00] [+] ok", path,
         "🛰️ frame\n[12:00:00] [+] ok\n"},
        {"empty box", "", path, "\n"},
        {"cancelled", "kept", "", "\n"},  // the file keeps what the last save wrote
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case, so index 0 is this case's message.
        dialogs->messages.clear();
        show_only(c.box_text);
        // A case without an answer queues no path for the file dialog.
        if (!c.answer.isEmpty()) dialogs->paths.push_back(c.answer);
        find<QPushButton>("btn_save_log")->click();
        EXPECT_EQ(file_bytes(path), c.file);
        if (c.answer.isEmpty()) {
            EXPECT_TRUE(dialogs->messages.empty());
        } else {
            ASSERT_EQ(dialogs->messages.size(), 1u);
            EXPECT_EQ(dialogs->messages[0].kind, MessageKind::info);
            EXPECT_EQ(dialogs->messages[0].text, "Log saved successfully to:\n" + path);
        }
    }

    // The first save request carries the title, the three filters, the default suffix and a
    // default file name built from the session's start time.
    test::expect_save_request(dialogs->file_requests.front(),
                              {"Save Telemetry History",
                               {"Text Files (*.txt)", "Log Files (*.log)", "All Files (*.*)"},
                               "txt",
                               {}},
                              R"(^talvori1_log_20260314_061050\.txt$)");
}

TEST_F(LogCenter, SaveAndCopyGiveTheTextExactlyAsAppended) {
    // The report of this frame holds a no-break space, a lone CR and a CR LF, which the box
    // itself reads back as a blank and two line feeds.
    find<QPushButton>("btn_clear_log")->click();
    window->_handle_new_frame(awkward_text_frame());
    // The automatic log holds the report as appended, with its no-break space, lone CR and CR LF
    // intact.
    const QByteArray logged = file_bytes(auto_log());
    ASSERT_TRUE(logged.contains("\xC2\xA0"));
    ASSERT_TRUE(logged.contains("two\r\nline"));
    ASSERT_TRUE(logged.contains("one\rline"));

    const QString path = dir.filePath("saved.txt");
    dialogs->paths.push_back(path);
    find<QPushButton>("btn_save_log")->click();
    // Saving writes those same bytes plus the closing line feed, not the box's blank and line
    // feeds.
    EXPECT_EQ(file_bytes(path), logged + '\n');
    find<QPushButton>("btn_copy_log")->click();
    EXPECT_EQ(dialogs->clipboard, QString::fromUtf8(logged + '\n'));
}

TEST(LogBoxForm, KeepsEachTextsLinesInOneBlockAndEveryLineEnd) {
    const QChar sep(QChar::LineSeparator);
    struct Case {
        const char* name;
        QStringList texts;
        QString form;
    };
    // Each case lists texts handed over in order and the one string `log_box_form` returns, with
    // `sep` standing for U+2028 LINE SEPARATOR.
    const Case cases[] = {
        {"report", {"a\nb\n\n"}, QString("a%1b\n\n").arg(sep)},
        {"CR LF and lone CR inside", {"a\r\nb\rc"}, QString("a%1b%1c").arg(sep)},
        {"line ends at the start", {"\n\nx"}, QString("\n%1x").arg(sep)},
        {"text continues the last line", {"ab", "c\nd"}, QString("abc%1d").arg(sep)},
        // Inserted one by one, a CR ending one text and a LF starting the next are two line ends.
        {"CR then LF across texts", {"x\r", "\ny"}, QString("x\n%1y").arg(sep)},
        {"CR then LF alone", {"x\r", "\n"}, "x\n\n"},
        {"no line end", {"", "plain"}, "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // `log_box_form` takes a `std::vector`, so the case's list is converted.
        const std::vector<QString> texts(c.texts.begin(), c.texts.end());
        EXPECT_EQ(log_box_form(texts), c.form);
    }
}

// A burst's reports and status lines, as the user reads, selects, copies, edits and saves them:
// the same text as appended, each line end one "\n".
TEST_F(LogCenter, ABurstReadsBackLineByLine) {
    find<QPushButton>("btn_clear_log")->click();
    const DecodedFrame frames[] = {awkward_text_frame(), hex_frame(FULL_TEST_FRAME),
                                   foreign_frame()};
    const QString status[] = {"[12:00:00] [*] one\r", "\n[12:00:01] [*] two\r\n"};
    // The box reads a no-break space back as a blank and each CR LF or lone CR of a text as a
    // line feed.
    QString expected;
    // Builds the text the box should read back, in the same order as the appends below.
    const auto read_back = [&](QString text) {
        expected += text.replace("\r\n", "\n").replace('\r', '\n').replace(QChar::Nbsp, ' ');
    };
    {
        // The burst's scope closes before any check, so every assertion sees the box after the
        // burst has ended.
        TalvoriApp::FrameBurst burst(*window);
        for (const DecodedFrame& frame : frames) {
            window->_handle_new_frame(frame);
            // Each frame's report appears in the box followed by a blank line, so `expected` adds
            // "\n\n" after it.
            read_back(QString::fromStdString(format_talvori_log(frame, "en") + "\n\n"));
        }
        for (const QString& text : status) {
            page->_append_log(text);
            read_back(text);
        }
    }
    ASSERT_EQ(box->toPlainText(), expected);
    const QStringList lines = expected.split('\n');
    // The scroll bar spans every line, before any of them is laid out.
    EXPECT_EQ(box->document()->lineCount(), lines.size());

    QClipboard* clipboard = QGuiApplication::clipboard();
    box->selectAll();
    box->copy();
    EXPECT_EQ(clipboard->text(), expected);

    // From the third line down across the first report's end, by the arrow keys.
    box->moveCursor(QTextCursor::Start);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    for (int i = 0; i < 60; ++i) QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
    box->copy();
    EXPECT_EQ(clipboard->text(), lines.mid(2, 60).join('\n') + '\n');

    // A note typed at the start of the fifth line is part of that line.
    box->moveCursor(QTextCursor::Start);
    // Four Down presses from the start land on the fifth line (index 4), where the note is typed.
    for (int i = 0; i < 4; ++i) QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClicks(box, "note ");
    QStringList edited = lines;
    edited[4].prepend("note ");
    const QString path = dir.filePath("saved.txt");
    dialogs->paths.push_back(path);
    find<QPushButton>("btn_save_log")->click();
    // The save holds the edited box text plus the closing line feed.
    EXPECT_EQ(QString::fromUtf8(file_bytes(path)), edited.join('\n') + '\n');
}

TEST_F(LogCenter, TripleClickSelectsTheLineUnderThePointer) {
    show_only("first\nsecond\nthird\n");
    window->show();
    window->_show_page(QStringLiteral("tab_log"));
    box->moveCursor(QTextCursor::Start);
    box->moveCursor(QTextCursor::Down);
    // The point is moved 4 pixels right of the cursor so it lies on the second line's text.
    const QPoint second = box->cursorRect().center() + QPoint(4, 0);
    // A double click followed by a single click at the same point forms the triple click; the
    // copied selection ends with the line's line feed.
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, second);
    box->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "second\n");
}

TEST_F(LogCenter, TextTypedIntoTheBoxIsCopiedUntilTheBoxIsCleared) {
    show_only("report\n");
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, "my note");
    page->_append_log("\nstatus\n");
    find<QPushButton>("btn_copy_log")->click();
    // The typed note stays between the report and the later status text; copy adds the closing
    // line feed.
    EXPECT_EQ(dialogs->clipboard, "report\nmy note\nstatus\n\n");

    show_only("fresh\n");
    find<QPushButton>("btn_copy_log")->click();
    // Clearing the box drops the typed note along with everything else.
    EXPECT_EQ(dialogs->clipboard, "fresh\n\n");
}

TEST_F(LogCenter, SaveFailureShowsTheErrorAndKeepsTheBox) {
    show_only("keep me");
    // Saving to a directory path fails, so the page must show an error and leave the box
    // untouched.
    dialogs->paths.push_back(dir.path());  // a directory cannot be written as a file
    find<QPushButton>("btn_save_log")->click();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0].kind, MessageKind::error);
    EXPECT_EQ(dialogs->messages[0].title, "Error");
    EXPECT_FALSE(dialogs->messages[0].text.isEmpty());
    EXPECT_EQ(box->toPlainText(), "keep me");
}

TEST_F(LogCenter, RefusedSaveKeepsTheOldFile) {
    show_only("the new log\n");
    expect_refused_saves_keep_the_old_file(*dialogs, find<QPushButton>("btn_save_log"));
}

TEST_F(LogCenter, SaveInPortugueseAsksAndAnswersInPortuguese) {
    window->_apply_language("pt");
    const QString path = dir.filePath("salvo.txt");
    dialogs->paths.push_back(path);
    find<QPushButton>("btn_save_log")->click();
    EXPECT_EQ(dialogs->file_requests.back().title, "Salvar Histórico de Telemetria");
    EXPECT_EQ(dialogs->messages.back().text, "Log salvo com sucesso em:\n" + path);
}

TEST_F(LogCenter, AutoSaveSwitchFollowsTheSettingsTruthValue) {
    // A missing key counts as on; `false`, `0` and `null` are off, while the string "no" counts as
    // on.
    const std::pair<const char*, bool> cases[] = {
        {"{}", true},
        {R"({"auto_save": false})", false},
        {R"({"auto_save": 0})", false},
        {R"({"auto_save": "no"})", true},
        {R"({"auto_save": null})", false},
    };
    for (const auto& [config, on] : cases) {
        write_config(config);
        // A fresh window per case, so each config is read anew.
        open_window();
        EXPECT_EQ(find<LogPage>("tab_log")->auto_save_on(), on) << config;
    }
}

}  // namespace
}  // namespace talvori
