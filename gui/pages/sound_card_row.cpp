/*
 * Builds the settings page's sound card row and fills its device menu from the audio server
 * without blocking the window. refresh runs sound_card_devices on a thread of its own through
 * std::async and starts a timer. On each tick, take_devices checks the future without waiting.
 * Once the answer is ready, it stops the timer, enables the button again and hands the answer to
 * show_devices. The future pending_ is the shared state: while it is valid a request is out, and
 * no second one starts. device, rate and gather read the widgets back for Settings.
 */
#include "sound_card_row.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

#include "buttons.hpp"
#include "labels.hpp"
#include "palette.hpp"
#include "settings_parts.hpp"
#include "style.hpp"

namespace talvori {
namespace {

// How often the window looks for the server's answer; the server answers in milliseconds, and
// list_audio_devices gives up after its own deadline.
constexpr int POLL_MS = 50;

}  // namespace

SoundCardRow::SoundCardRow(const Language& language, const Settings& settings, QVBoxLayout* body,
                           QWidget* parent)
    : QObject(parent), language_(language) {
    row_ = new QWidget(parent);
    auto* rows = new QVBoxLayout(row_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);

    auto* device_row = new QHBoxLayout;
    device_row->setSpacing(SETTINGS_ROW_SPACING);
    lbl_set_audio_device = make_settings_label("lbl_set_audio_device", 12, row_);
    opt_audio_device = new QComboBox(row_);
    opt_audio_device->setObjectName("opt_audio_device");
    // Editable with NoInsert, so a typed name stays in the edit line and is never added to the
    // list of devices the server gave.
    opt_audio_device->setEditable(true);
    opt_audio_device->setInsertPolicy(QComboBox::NoInsert);
    opt_audio_device->setFixedHeight(ENTRY_HEIGHT);
    opt_audio_device->setMinimumWidth(160);
    // Drawn as the entries are: the editable box's frame takes their look, its line edit none.
    opt_audio_device->setStyleSheet(
        themed(QStringLiteral("QComboBox { background: @ENTRY; color: %1; border: 2px solid "
                              "@ENTRY_BORDER; border-radius: 6px; padding: 0 6px; }"
                              " QComboBox QLineEdit { background: transparent; border: none; }")
                   .arg(colour::TEXT)));
    // The stored device is only edit text, not a list entry, so it shows before any answer comes
    // and survives the list being refilled.
    opt_audio_device->setEditText(QString::fromStdString(config_text(settings.audio_device)));
    btn_audio_refresh = make_button(
        "btn_audio_refresh",
        {.colour = colour::SLATE_600, .hover = colour::SLATE_700, .min_width = 90}, row_);
    device_row->addWidget(lbl_set_audio_device);
    device_row->addWidget(opt_audio_device, 1);
    device_row->addWidget(btn_audio_refresh);
    rows->addLayout(device_row);

    auto* rate_row = new QHBoxLayout;
    rate_row->setSpacing(SETTINGS_ROW_SPACING);
    entry_audio_rate =
        add_settings_field(rate_row, lbl_set_audio_rate, "lbl_set_audio_rate", "entry_audio_rate",
                           QString::fromStdString(config_text(settings.audio_rate)), 90, row_);
    lbl_audio_hint = make_label("lbl_audio_hint", 11, false, colour::AMBER_400, row_);
    lbl_audio_hint->hide();
    rate_row->addSpacing(10);
    rate_row->addWidget(lbl_audio_hint);
    rate_row->addStretch(1);
    rows->addLayout(rate_row);
    body->addWidget(row_);

    // Parented to the row, the timer is destroyed with it; it runs only from refresh until the
    // tick that finds the answer ready.
    poll_ = new QTimer(this);
    poll_->setInterval(POLL_MS);
    connect(poll_, &QTimer::timeout, this, &SoundCardRow::take_devices);
    connect(btn_audio_refresh, &QPushButton::clicked, this, &SoundCardRow::refresh);
}

// The future of an unanswered request waits here for the server's answer or its deadline.
SoundCardRow::~SoundCardRow() = default;

// Sets every caption from language_, including the placeholder that the menu shows while its text
// is empty.
void SoundCardRow::relabel() {
    lbl_set_audio_device->setText(language_.t("settings_audio_device_lbl"));
    lbl_set_audio_rate->setText(language_.t("settings_audio_rate_lbl"));
    set_caption(btn_audio_refresh, language_.t("settings_audio_refresh_btn"));
    lbl_audio_hint->setText(language_.t("settings_audio_no_server"));
    opt_audio_device->lineEdit()->setPlaceholderText(language_.t("settings_audio_default_device"));
}

void SoundCardRow::set_visible(bool visible) {
    row_->setVisible(visible);
    // Only a showing before any request asks the server; later showings leave fresh lists to the
    // button.
    if (visible && !asked_) refresh();
}

void SoundCardRow::refresh() {
    // asked_ is set even when a request is already out, so a later set_visible does not ask again.
    asked_ = true;
    if (pending_.valid()) return;  // the last request's answer is still to come
    pending_ = std::async(std::launch::async, [] { return sound_card_devices(); });
    btn_audio_refresh->setEnabled(false);
    poll_->start();
}

void SoundCardRow::take_devices() {
    using namespace std::chrono_literals;
    // wait_for(0ms) only checks; a tick before the answer returns at once and the timer keeps
    // polling.
    if (pending_.wait_for(0ms) != std::future_status::ready) return;
    poll_->stop();
    btn_audio_refresh->setEnabled(true);
    // get leaves pending_ invalid, which lets refresh start a new request and makes listing return
    // false.
    show_devices(pending_.get());
}

void SoundCardRow::show_devices(const std::optional<std::vector<SoundCardDevice>>& devices) {
    lbl_audio_hint->setVisible(!devices);
    if (!devices) return;  // the menu keeps what it has and what is typed
    // clear would also empty the edit text, so whatever is shown or typed is saved first and put
    // back after the list is refilled.
    const QString typed = opt_audio_device->currentText();
    opt_audio_device->clear();
    for (const SoundCardDevice& device : *devices) {
        opt_audio_device->addItem(QString::fromStdString(device.name));
        // The item just added is the last one, so count minus one is its index; its description
        // becomes its tooltip.
        opt_audio_device->setItemData(opt_audio_device->count() - 1,
                                      QString::fromStdString(device.description), Qt::ToolTipRole);
    }
    opt_audio_device->setEditText(typed);
}

std::string SoundCardRow::device() const {
    return opt_audio_device->currentText().trimmed().toStdString();
}

std::optional<long long> SoundCardRow::rate() const {
    return parse_decimal_integer(entry_audio_rate->text().trimmed().toStdString());
}

void SoundCardRow::gather(Settings& settings) const {
    settings.audio_device = device();
    // The device is always written, even when empty; the rate is written only when it parsed.
    if (const auto r = rate()) settings.audio_rate = *r;
}

}  // namespace talvori
