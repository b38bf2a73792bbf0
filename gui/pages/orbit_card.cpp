/*
 * Builds the orbit card inside a settings page and runs its two ways of bringing in new orbital
 * elements. The constructor lays out rows of entries for altitude, minimum elevation, downlink
 * frequency and elements-file path, then a paste box, two action buttons and a hidden status
 * label. gather copies the entries back into a Settings. use_pasted saves pasted text through
 * save_elements, while update_elements starts an ElementsFetch whose callback posts the outcome to
 * receiver_, so finish_update runs on the window thread. Both successful paths end in take, which
 * reports the elements, empties the path entry and calls elements_changed_; the status line is
 * kept as a function so relabel can rebuild it.
 */
#include "orbit_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>
#include <exception>
#include <utility>

#include "buttons.hpp"
#include "labels.hpp"
#include "palette.hpp"
#include "settings_parts.hpp"
#include "style.hpp"

namespace talvori {
namespace {

// The paste box's fixed height in pixels.
constexpr int PASTE_BOX_HEIGHT = 76;

// The current system time rounded down to whole milliseconds, used as the reception time for saved
// elements and fetches.
RxTime now() {
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

}  // namespace

OrbitCard::OrbitCard(const Language& language, const Settings& settings, Dialogs& dialogs,
                     ElementsChanged elements_changed, QVBoxLayout* page, QWidget* parent,
                     std::filesystem::path data_dir)
    : language_(language),
      settings_(settings),
      dialogs_(dialogs),
      elements_changed_(std::move(elements_changed)),
      parent_(parent),
      data_dir_(std::move(data_dir)),
      receiver_(std::make_unique<QObject>()) {
    // make_settings_card sets lbl_orbit_card, which the next line names.
    QVBoxLayout* card = make_settings_card("card_orbit", lbl_orbit_card, page, parent);
    lbl_orbit_card->setObjectName("lbl_orbit_card");
    lbl_orbit_desc = make_label("lbl_orbit_desc", 11, false, colour::SLATE_400, parent);
    lbl_orbit_desc->setWordWrap(true);
    card->addWidget(lbl_orbit_desc);

    QHBoxLayout* place = make_settings_row(card);
    // Each entry starts from the saved settings, the numbers through setting_number_text and the
    // downlink and path through config_text.
    entry_altitude =
        add_settings_field(place, lbl_altitude, "lbl_altitude", "entry_altitude",
                           setting_number_text(settings.station_altitude_m), 80, parent);
    entry_min_elevation =
        add_settings_field(place, lbl_min_elevation, "lbl_min_elevation", "entry_min_elevation",
                           setting_number_text(settings.min_elevation_deg), 60, parent);
    place->addStretch(1);
    QHBoxLayout* radio = make_settings_row(card);
    entry_downlink =
        add_settings_field(radio, lbl_downlink, "lbl_downlink", "entry_downlink",
                           QString::fromStdString(config_text(settings.downlink_hz)), 110, parent);
    radio->addStretch(1);
    QHBoxLayout* file = make_settings_row(card);
    entry_tle_path =
        add_settings_field(file, lbl_tle_path, "lbl_tle_path", "entry_tle_path",
                           QString::fromStdString(config_text(settings.tle_path)), 0, parent);
    btn_choose_tle = make_button(
        "btn_choose_tle",
        {.colour = colour::SLATE_600, .hover = colour::SLATE_700, .min_width = 90}, parent);
    file->addWidget(btn_choose_tle);

    text_elements = new QPlainTextEdit(parent);
    text_elements->setObjectName("text_elements");
    text_elements->setFont(mono_font(11));
    text_elements->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_elements->setFixedHeight(PASTE_BOX_HEIGHT);
    text_elements->setStyleSheet(
        themed(QStringLiteral("#text_elements { background: @ENTRY; color: @TEXT; border: 1px solid"
                              " @ENTRY_BORDER; border-radius: 6px; selection-background-color:"
                              " @BLUE; }")) +
        scrollbar_style());
    card->addWidget(text_elements);
    QHBoxLayout* actions = make_settings_row(card);
    btn_use_elements = make_button(
        "btn_use_elements",
        {.colour = colour::EMERALD_600, .hover = colour::EMERALD_700, .min_width = 90}, parent);
    btn_update_elements =
        make_button("btn_update_elements",
                    {.colour = colour::SKY_600, .hover = colour::SKY_700, .min_width = 90}, parent);
    actions->addWidget(btn_use_elements);
    actions->addWidget(btn_update_elements);
    actions->addStretch(1);
    lbl_elements_status = make_label("lbl_elements_status", 11, false, colour::SLATE_400, parent);
    lbl_elements_status->setWordWrap(true);
    lbl_elements_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The status label stays hidden until show_status first runs.
    lbl_elements_status->hide();
    card->addWidget(lbl_elements_status);
    // The connections use parent as their context object, so Qt drops them when that widget is
    // destroyed; the lambdas reach the card through this.
    QObject::connect(btn_use_elements, &QPushButton::clicked, parent, [this] { use_pasted(); });
    QObject::connect(btn_update_elements, &QPushButton::clicked, parent,
                     [this] { update_elements(); });
}

// A download under way is stopped at once, then its outcome dropped with the receiver.
OrbitCard::~OrbitCard() = default;

void OrbitCard::relabel() {
    lbl_orbit_card->setText(language_.t("settings_orbit_card"));
    lbl_orbit_desc->setText(language_.t("settings_orbit_desc"));
    lbl_altitude->setText(language_.t("settings_altitude_lbl"));
    lbl_min_elevation->setText(language_.t("settings_min_elevation_lbl"));
    lbl_downlink->setText(language_.t("settings_downlink_lbl"));
    lbl_tle_path->setText(language_.t("settings_tle_lbl"));
    set_caption(btn_choose_tle, language_.t("settings_choose_btn"));
    text_elements->setPlaceholderText(language_.t("settings_elements_paste_hint"));
    set_caption(btn_use_elements, language_.t("settings_elements_use_btn"));
    // The caption follows updating(), so a relabel during a download keeps the busy caption.
    set_caption(btn_update_elements, language_.t(updating() ? "settings_elements_updating_btn"
                                                            : "settings_elements_update_btn"));
    // The status line is rebuilt in the new language only once one has been shown.
    if (status_) lbl_elements_status->setText(status_());
}

void OrbitCard::gather(Settings& settings) const {
    // Each number replaces its setting only when it parses. Altitude takes any double; minimum
    // elevation must lie within -90 to 90, so "95" leaves the old value; the downlink must be a
    // positive decimal integer. The path is always taken, trimmed, even when it is empty.
    bool ok = false;
    if (const double altitude = entry_altitude->text().trimmed().toDouble(&ok); ok)
        settings.station_altitude_m = altitude;
    if (const double lowest = entry_min_elevation->text().trimmed().toDouble(&ok);
        ok && lowest >= -90.0 && lowest <= 90.0)
        settings.min_elevation_deg = lowest;
    if (const auto hz = parse_decimal_integer(entry_downlink->text().trimmed().toStdString());
        hz && *hz > 0)
        settings.downlink_hz = *hz;
    settings.tle_path = entry_tle_path->text().trimmed().toStdString();
}

bool OrbitCard::choose_elements() {
    const QString path = dialogs_.ask_open_path(
        parent_,
        {language_.t("settings_tle_choose"),
         {QStringLiteral("TLE, OMM (*.tle *.txt *.json *.xml *.kvn)"), QStringLiteral("* (*)")},
         {},
         {}});
    // An empty path from the dialog counts as no choice, and the entry keeps its text.
    if (path.isEmpty()) return false;
    entry_tle_path->setText(path);
    return true;
}

ElementsPlace OrbitCard::place() const {
    // The cache place comes from the page's saved settings and the data directory, not from the
    // entries being edited.
    return elements_place_of(settings_, {}, std::nullopt, data_dir_);
}

void OrbitCard::use_pasted() {
    const std::string text = text_elements->toPlainText().trimmed().toStdString();
    // Empty or whitespace-only paste shows a failure line and saves nothing.
    if (text.empty())
        return show_status([this] { return language_.t("settings_elements_empty"); }, true);
    try {
        // An empty url marks the elements as pasted in take's line.
        take(save_elements(text, place(), now()), {});
    } catch (const std::exception& e) {  // a field named, no set of the NORAD ID, a full disk
        // The exception's message is captured once and put into the translated line each time the
        // line is built.
        show_status(
            [this, error = qs(e.what())] {
                return language_.t("settings_elements_refused").replace("{error}", error);
            },
            true);
    }
}

void OrbitCard::update_elements() {
    // A second press while a download runs does nothing.
    if (updating()) return;
    const ElementsPlace where = place();
    const auto url = elements_url(config_text(settings_.tle_url), where.norad_id);
    // When elements_url gives nothing, the line about the NORAD ID appears and no download starts;
    // the button stays enabled.
    if (!url)
        return show_status([this] { return language_.t("settings_elements_no_norad_id"); }, true);
    // The url is kept so finish_update can name it as the origin after the fetch ends.
    fetch_url_ = *url;
    btn_update_elements->setEnabled(false);
    set_caption(btn_update_elements, language_.t("settings_elements_updating_btn"));
    show_status(
        [this, at = qs(*url)] {
            return language_.t("settings_elements_downloading").replace("{url}", at);
        },
        false);
    // The fetch gets the url, the cache place, timeouts from the settings and the start time. Its
    // callback runs on the fetch's side and only posts finish_update to receiver_ as a queued
    // call, so widgets are touched on receiver_'s thread.
    fetch_ = std::make_unique<ElementsFetch>(
        *url, where, elements_timeouts(settings_), now(), [this](ElementsDownload got) {
            QMetaObject::invokeMethod(
                receiver_.get(),
                [this, got = std::move(got)]() mutable { finish_update(std::move(got)); },
                Qt::QueuedConnection);
        });
}

void OrbitCard::finish_update(ElementsDownload got) {
    fetch_.reset();  // its thread has handed over the outcome and ends
    // The button is enabled and given its normal caption again before either outcome is reported.
    btn_update_elements->setEnabled(true);
    set_caption(btn_update_elements, language_.t("settings_elements_update_btn"));
    // On failure take is not called, so the path entry and elements_changed_ stay untouched.
    if (!got.saved)
        return show_status(
            [this, error = qs(got.error)] {
                return language_.t("settings_elements_download_failed").replace("{error}", error);
            },
            true);
    // The origin shown is the url stored when the download started.
    take(*got.saved, qs(fetch_url_));
}

void OrbitCard::take(const LoadedElements& loaded, const QString& url) {
    show_status(
        [this, e = loaded.elements, stale = loaded.stale, age = loaded.age_days, url] {
            QString line =
                language_.t("settings_elements_in_use")
                    .replace("{object}", QString::number(e.catalog_number))
                    .replace("{name}", e.name.empty() ? QString() : " (" + qs(e.name) + ")")
                    .replace("{epoch}", qs(epoch_text(e.epoch)))
                    .replace("{origin}",
                             url.isEmpty() ? language_.t("settings_elements_pasted") : url);
            if (stale)
                line += language_.t("settings_elements_stale_mark")
                            .replace("{days}", QString::number(age, 'f', 1));
            return line;
        },
        false);
    // The cache is in force only while no elements file is named.
    entry_tle_path->clear();
    // Called after the entry is emptied, so anything the callback reads from the entries already
    // names no elements file.
    elements_changed_();
}

void OrbitCard::show_status(std::function<QString()> line, bool failed) {
    // The function is stored for relabel; the label shows it now, red for a failure and slate
    // otherwise, and becomes visible.
    status_ = std::move(line);
    lbl_elements_status->setText(status_());
    set_style(lbl_elements_status, failed ? "color: @RED_400; background: transparent;"
                                          : "color: @SLATE_400; background: transparent;");
    lbl_elements_status->show();
}

}  // namespace talvori
