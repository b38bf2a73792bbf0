#pragma once
// The injector page: frames that do not come over the link. Pasted hex (one frame a line), the
// two built-in sample frames and recording files are decoded in batches into the result box,
// and, while the propagate option is ticked, handed one by one to the window's frame intake.
#include <functional>
#include <memory>

#include "decoder/frame_decoder.hpp"
#include "gui/dialogs.hpp"
#include "gui/page.hpp"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace talvori {

class CheckBox;

// Where propagated frames go: the same road as a frame from the link.
struct FrameIntake {
    std::function<void(const DecodedFrame&)> take;
    // Held over a batch, so that the window draws what the batch changed once, at its end.
    std::function<std::shared_ptr<void>()> burst;
};

// The reference recording, in the resource directory.
inline constexpr const char* REFERENCE_RECORDING = "2026-09-06_qn5rva_portable_talvori-1.kss";

class InjectorPage final : public Page {
    Q_OBJECT
  public:
    InjectorPage(WindowState& state, Dialogs& dialogs, FrameIntake intake, QWidget* parent);

    // Description, option, buttons and result caption; the two boxes keep their text.
    void relabel() override;

    void _set_inject_text(const QString& hex_str);
    // Decodes every line of the input box that is not empty or a comment.
    void _inject_custom_frame();
    void _load_kss_file();
    void _load_qn5rva_kss();
    // Reads a recording, decodes its beacons with their recorded times and reports the batch.
    void _process_kss_bytes(const QString& filepath);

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

  private:
    Dialogs& dialogs_;
    FrameIntake intake_;
};

}  // namespace talvori
