// The signal page: "no audio source" without a monitor or before its first audio, the views and
// counters once audio and frames come, and back to the notice when the monitor is reset.
#include "signal_page.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>

#include "signal_monitor.hpp"

namespace talvori {
namespace {

TEST(SignalPage, ShowsTheNoticeUntilAudioComesThenTheViewsAndCounters) {
    Language language;
    SignalPage page(language, nullptr);
    page.relabel();
    page.show();
    EXPECT_TRUE(page.lbl_signal_empty->isVisible());
    EXPECT_TRUE(page.lbl_signal_empty->text().startsWith("No audio source"));

    SignalMonitor monitor;
    page.set_monitor(&monitor);
    EXPECT_TRUE(page.lbl_signal_empty->isVisible());

    std::vector<float> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3f * float(std::sin(0.2 * double(i)));
    monitor.feed(tone, 48000);
    DemodulatedFrame frame;
    frame.end_sample = 24000;
    frame.quality.ebn0_db = 12;
    monitor.on_frame(frame);
    frame.quality.fixed_bits = 1;
    monitor.on_frame(frame);
    page.refresh();
    EXPECT_FALSE(page.lbl_signal_empty->isVisible());
    EXPECT_EQ(page.lbl_signal_counters->text(), "Frames: 2   •   with a fixed bit: 1");
    language.current_lang = "pt";
    page.relabel();
    EXPECT_EQ(page.lbl_signal_counters->text(), "Quadros: 2   •   com bit corrigido: 1");

    monitor.reset();
    page.refresh();
    EXPECT_TRUE(page.lbl_signal_empty->isVisible());
    EXPECT_TRUE(page.lbl_signal_empty->text().startsWith("Sem fonte de áudio"));
}

}  // namespace
}  // namespace talvori
