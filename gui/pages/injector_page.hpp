#pragma once
// The injector page: frames that do not come over the link. Pasted hex (one frame a line), the
// two built-in sample frames and recording files are decoded in batches into the result box,
// and, while the propagate option is ticked, handed one by one to the window's frame intake.
// A recording is read and decoded on a thread of its own while the page shows its progress.
#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "app_dirs.hpp"
#include "dialogs.hpp"
#include "frame_decoder.hpp"
#include "page.hpp"
#include "recording_batch.hpp"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace talvori {

class CheckBox;
class EmojiHighlighter;
class RecordingLoad;
class SignalMonitor;

// Where propagated frames go: the same road as a frame from the link.
struct FrameIntake {
    std::function<void(const DecodedFrame&)> take;
    // Held over a batch, so that the window draws what the batch changed once, at its end.
    std::function<std::shared_ptr<void>()> burst;
    // Sees the samples and frames of an audio file loaded here, when given.
    SignalMonitor* monitor = nullptr;
};

// While a recording propagates, the window shows what it changed at most this often.
inline constexpr qint64 SHOW_PERIOD_MS = 100;

// The reference recording, in the resource directory.
inline constexpr const char* REFERENCE_RECORDING = "2026-09-06_qn5rva_portable_talvori-1.kss";

class InjectorPage final : public Page {
    Q_OBJECT
  public:
    InjectorPage(const Language& language, Dialogs& dialogs, FrameIntake intake, QWidget* parent);
    ~InjectorPage() override;

    // Description, option, buttons and result caption; the two boxes keep their text.
    void relabel() override;

    void _set_inject_text(const QString& hex_str);
    // Decodes every line of the input box that is not empty or a comment.
    void _inject_custom_frame();
    void _load_kss_file();
    void _load_qn5rva_kss();
    // Starts reading a recording and decoding its beacons with their recorded times, unless a
    // recording is loading already; the batch is reported once the load ends.
    void _process_kss_bytes(const QString& filepath);
    bool loading() const { return load_ != nullptr; }
    // Ends a load at once, without a report; frames already taken in stay where they went.
    void stop_load();

    QLabel* lbl_inject_desc;
    CheckBox* chk_propagate;  // the propagate option; read once when a batch starts
    QPlainTextEdit* inject_entry;
    QPushButton* btn_decode;
    QPushButton* btn_load_kss;
    QPushButton* btn_qn5rva;
    QPushButton* btn_load_test;
    QPushButton* btn_clear_inject;
    QLabel* lbl_inject_res_header;
    QPlainTextEdit* inject_result;
    QWidget* load_row;  // progress and cancel button, shown while a recording loads
    QProgressBar* inject_progress;
    QPushButton* btn_cancel_load;
    // Where the reference recording lies: the program's own files.
    std::filesystem::path resource_dir = get_resource_dir();

  private:
    // Takes in the records decoded since the last look (after a cancel, none: those queued go
    // nowhere), shows what they changed and the progress at most every SHOW_PERIOD_MS and, once
    // the worker has ended, reports the batch.
    void _poll_load();
    void show_progress();
    void _finish_load();
    // The window thread's half of the end of a load: widgets back to their idle state.
    std::unique_ptr<RecordingLoad> _end_load();
    // The result box: head, the batch text kept, and a line that counts the frames decoded
    // beyond its reports.
    void _show_batch(const QString& head, const RecordingBatch& batch);
    // Result box, input box and information box of a recording decoded whole.
    void _report_recording(const std::string& name, bool propagate, const RecordingBatch& batch);

    Dialogs& dialogs_;
    FrameIntake intake_;
    std::unique_ptr<RecordingLoad> load_;
    bool cancel_asked_ = false;  // by the cancel button, for the load under way
    // While a recording propagates, one burst of the intake stays open over several looks and
    // ends at most every SHOW_PERIOD_MS: the cards, the plot and the sensor page then show the
    // last frame's values at most ten times a second, however fast the frames come.
    std::shared_ptr<void> burst_;
    QElapsedTimer since_shown_;
    QTimer poll_timer_;
    EmojiHighlighter* result_emoji_ = nullptr;  // owned by the result box's document
};

}  // namespace talvori
