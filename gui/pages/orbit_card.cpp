#include "orbit_card.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "buttons.hpp"
#include "labels.hpp"
#include "palette.hpp"
#include "settings_parts.hpp"
#include "style.hpp"

namespace talvori {

OrbitCard::OrbitCard(const Language& language, const Settings& settings, Dialogs& dialogs,
                     QVBoxLayout* page, QWidget* parent)
    : language_(language), dialogs_(dialogs), parent_(parent) {
    QVBoxLayout* card = make_settings_card("card_orbit", lbl_orbit_card, page, parent);
    lbl_orbit_card->setObjectName("lbl_orbit_card");
    lbl_orbit_desc = make_label("lbl_orbit_desc", 11, false, colour::SLATE_400, parent);
    lbl_orbit_desc->setWordWrap(true);
    card->addWidget(lbl_orbit_desc);

    QHBoxLayout* place = make_settings_row(card);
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
}

void OrbitCard::relabel() {
    lbl_orbit_card->setText(language_.t("settings_orbit_card"));
    lbl_orbit_desc->setText(language_.t("settings_orbit_desc"));
    lbl_altitude->setText(language_.t("settings_altitude_lbl"));
    lbl_min_elevation->setText(language_.t("settings_min_elevation_lbl"));
    lbl_downlink->setText(language_.t("settings_downlink_lbl"));
    lbl_tle_path->setText(language_.t("settings_tle_lbl"));
    set_caption(btn_choose_tle, language_.t("settings_choose_btn"));
}

void OrbitCard::gather(Settings& settings) const {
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
    if (path.isEmpty()) return false;
    entry_tle_path->setText(path);
    return true;
}

}  // namespace talvori
