// The window's telemetry archive: frames taken in are committed when their burst ends; an
// archive that cannot be used is told once and shown in the header, and frames go on.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "archive_reader.hpp"
#include "frames.hpp"
#include "window_fixture.hpp"

namespace talvori {
namespace {

// Opens a window with only an archive path in its config, so every other setting keeps its
// default.
class ArchiveWindowTest : public WindowTest {
  protected:
    void open_on_archive(const QString& archive_path) {
        write_config(QByteArray(R"({"archive_path": ")") + archive_path.toUtf8() + "\"}");
        open_window();
    }

    QString log_text() const { return find<QPlainTextEdit>("log_text")->toPlainText(); }
};

// A burst holds frames back until it ends; a reader opened afterwards sees them all.
TEST_F(ArchiveWindowTest, FramesOfABurstAreStoredWhenItEnds) {
    const QString path = dir.filePath("archive.sqlite");
    open_on_archive(path);
    TalvoriApp& w = *window;
    {
        // The burst's scope ends at the closing brace, and its end commits both frames.
        const TalvoriApp::FrameBurst burst(w);
        w._handle_new_frame(beacon_frame({.beacon_id = 3, .bootcount = 7, .uptime_sec = 60}));
        w._handle_new_frame(foreign_frame());
    }
    ArchiveReader reader(path.toStdString());
    // Both frames count as receptions, but the foreign frame is not a beacon.
    EXPECT_EQ(reader.reception_count(), 2);
    EXPECT_EQ(reader.beacon_count(), 1);
    // A frame outside a burst is committed at once.
    w._handle_new_frame(beacon_frame({.beacon_id = 4, .bootcount = 7, .uptime_sec = 90}));
    EXPECT_EQ(reader.beacon_count(), 2);
    // The header badge stays hidden while the archive works.
    EXPECT_FALSE(find<QLabel>("archive_badge")->isVisibleTo(&w));
}

TEST_F(ArchiveWindowTest, AnArchiveThatCannotBeOpenedIsToldOnceAndFramesStillShow) {
    // A directory is no database file.
    open_on_archive(dir.path());
    TalvoriApp& w = *window;
    // The localized line that the window logs when the archive cannot be used.
    const QString line = qs(t("en", "archive_unavailable"));
    EXPECT_EQ(log_text().count(line), 1) << log_text().toStdString();
    EXPECT_TRUE(find<QLabel>("archive_badge")->isVisibleTo(&w));

    // Frames are still taken and logged without an archive, and the unavailable line is not
    // repeated.
    w._handle_new_frame(beacon_frame({.beacon_id = 5, .bootcount = 1, .uptime_sec = 10}));
    EXPECT_EQ(w.received_frames_count, 1);
    EXPECT_TRUE(log_text().contains(QStringLiteral("QT7KNX"))) << log_text().toStdString();
    EXPECT_EQ(log_text().count(line), 1);
}

TEST_F(ArchiveWindowTest, SavedSettingsMoveTheStationToAnotherArchiveAtOnce) {
    const QString first = dir.filePath("first.sqlite");
    const QString second = dir.filePath("second.sqlite");
    open_on_archive(first);
    TalvoriApp& w = *window;
    w._handle_new_frame(beacon_frame({.beacon_id = 1, .bootcount = 2, .uptime_sec = 10}));

    // Saving applies the new path at once: the next beacon goes to the second file, and the first
    // file keeps only its beacon.
    find<QLineEdit>("entry_archive_path")->setText(second);
    find<QPushButton>("btn_save_settings")->click();
    w._handle_new_frame(beacon_frame({.beacon_id = 2, .bootcount = 2, .uptime_sec = 40}));
    EXPECT_EQ(ArchiveReader(first.toStdString()).beacon_count(), 1);
    EXPECT_EQ(ArchiveReader(second.toStdString()).beacon_count(), 1);
    EXPECT_EQ(config_text(saved_settings().archive_path), second.toStdString());

    // Switched off, nothing more is stored anywhere.
    find<QAbstractButton>("archive_switch")->click();
    find<QPushButton>("btn_save_settings")->click();
    w._handle_new_frame(beacon_frame({.beacon_id = 3, .bootcount = 2, .uptime_sec = 70}));
    EXPECT_EQ(ArchiveReader(second.toStdString()).beacon_count(), 1);
    EXPECT_FALSE(config_truth(saved_settings().archive_enabled));
}

TEST_F(ArchiveWindowTest, TheArchiveSwitchedOffIsNeitherOpenedNorMissed) {
    const QString path = dir.filePath("off.sqlite");
    // Archive disabled with a path still given.
    write_config(QByteArray(R"({"archive_enabled": false, "archive_path": ")") + path.toUtf8() +
                 "\"}");
    open_window()._handle_new_frame(foreign_frame());
    // The archive file is never created, and no badge reports it as missing.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(find<QLabel>("archive_badge")->isVisibleTo(window.get()));
}

}  // namespace
}  // namespace talvori
