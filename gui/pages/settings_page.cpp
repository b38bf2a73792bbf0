/*
 * Builds the settings page as a column of cards (language, connection, reconnect, log file,
 * archive, forwarding, orbit elements) and keeps its own Settings copy, which _save_config_quiet
 * refreshes from the widgets and writes to config_path_. Widgets start from the settings given at
 * construction, and the file changes only on a save: the save button, a language change, either
 * browse button, the orbit card's callback and a chosen elements file all trigger one. The
 * connection menu's index is taken as the ConnectionType, so the menu entries, the shown address
 * row, the network card texts and the saved type string all depend on one order.
 * connection_settings reads the live entries without saving anything.
 */
#include "settings_page.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "buttons.hpp"
#include "labels.hpp"
#include "log_page.hpp"
#include "option_menu.hpp"
#include "palette.hpp"
#include "scroll_page.hpp"
#include "settings_parts.hpp"
#include "style.hpp"
#include "switch_button.hpp"

namespace talvori {
namespace {

// _on_language_change compares the chosen text with ENGLISH only, so any other entry counts as
// "pt".
const QString ENGLISH = QStringLiteral("English");
const QString PORTUGUESE = QStringLiteral("Português");
// The spacer added is this minus two row spacings, because the row's spacing also falls on both
// sides of it; with a spacing of 6 the spacer is 8, and 6 + 8 + 6 = 20.
constexpr int PORT_LABEL_GAP = 20;  // room left of the port label, the row's spacing included
// The connection menu's entries, in FeedProtocol order.
const QString AGWPE = QStringLiteral("AGWPE");
// The third entry, the sound card, gets its text in relabel.
const QString KISS_TCP = QStringLiteral("KISS TCP");

// A host and a port entry with their labels, in a row of their own that hides as one.
QWidget* make_address_row(QLabel*& host_label, QLineEdit*& host, QLabel*& port_label,
                          QLineEdit*& port, const char* const names[4], const QString& host_text,
                          const QString& port_text, QVBoxLayout* body, QWidget* parent) {
    // The box makes host and port one widget, so show_connection_type can hide or show the whole
    // row with one setVisible.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(SETTINGS_ROW_SPACING);
    // names holds, in order, the object names of the host label, host entry, port label and port
    // entry.
    host_label = make_settings_label(names[0], 12, box);
    host = make_settings_entry(names[1], host_text, box);
    host->setFixedWidth(140);
    port_label = make_settings_label(names[2], 12, box);
    port = make_settings_entry(names[3], port_text, box);
    port->setFixedWidth(90);
    row->addWidget(host_label);
    row->addWidget(host);
    row->addSpacing(PORT_LABEL_GAP - 2 * SETTINGS_ROW_SPACING);
    row->addWidget(port_label);
    row->addWidget(port);
    row->addStretch(1);
    body->addWidget(box);
    return box;
}

// One overload per setting type, each handing config_text its own type.
QString setting_text(const Setting<std::string>& setting) {
    return QString::fromStdString(config_text(setting));
}
QString setting_text(const Setting<long long>& setting) {
    return QString::fromStdString(config_text(setting));
}

}  // namespace

SettingsPage::SettingsPage(Language& language, Settings settings, std::filesystem::path config_path,
                           Dialogs& dialogs, const LogPage& log_page, QWidget* parent)
    : Page("tab_settings", language, parent),
      window_language_(language),
      settings_(std::move(settings)),
      config_path_(std::move(config_path)),
      log_file_path_(QString::fromStdString(config_text(settings_.log_file_path))),
      dialogs_(dialogs),
      log_page_(log_page) {
    const ScrollPage page = make_scroll_page(this, "settings", 10);
    page.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* inner = page.inner;

    auto* cards = new QVBoxLayout(inner);
    cards->setContentsMargins(0, 6, 0, 0);
    cards->setSpacing(12);

    QVBoxLayout* lang = make_settings_card("card_language", lbl_set_lang_card, cards, inner);
    lbl_set_lang_card->setObjectName("lbl_set_lang_card");
    QHBoxLayout* lang_row = make_settings_row(lang);
    lbl_set_lang_sub = make_settings_label("lbl_set_lang_sub", 12, inner);
    opt_language = new OptionMenu(colour::SKY_600, colour::SKY_700, inner);
    opt_language->setObjectName("opt_language");
    opt_language->addItems({ENGLISH, PORTUGUESE});
    opt_language->setFixedSize(140, BUTTON_HEIGHT);
    lang_row->addWidget(lbl_set_lang_sub);
    lang_row->addWidget(opt_language);
    lang_row->addStretch(1);

    QVBoxLayout* net = make_settings_card("card_network", lbl_set_net_card, cards, inner);
    lbl_set_net_card->setObjectName("lbl_set_net_card");
    lbl_set_net_desc = make_label("lbl_set_net_desc", 11, false, colour::SLATE_400, inner);
    lbl_set_net_desc->setWordWrap(true);
    net->addWidget(lbl_set_net_desc);
    QHBoxLayout* type_row = make_settings_row(net);
    lbl_set_conn_type = make_settings_label("lbl_set_conn_type", 12, inner);
    opt_connection_type = new OptionMenu(colour::SKY_600, colour::SKY_700, inner);
    opt_connection_type->setObjectName("opt_connection_type");
    opt_connection_type->addItems({AGWPE, KISS_TCP, QString()});  // the sound card's in relabel
    opt_connection_type->setFixedSize(140, BUTTON_HEIGHT);
    // Sound card wins over KISS, and AGWPE is the default. The index is set before the signal is
    // connected, so construction emits no connection_type_changed.
    opt_connection_type->setCurrentIndex(
        static_cast<int>(uses_sound_card(settings_) ? ConnectionType::sound_card
                         : uses_kiss(settings_)     ? ConnectionType::kiss
                                                    : ConnectionType::agwpe));
    type_row->addWidget(lbl_set_conn_type);
    type_row->addWidget(opt_connection_type);
    type_row->addStretch(1);
    static const char* const AGWPE_NAMES[4] = {"lbl_set_host", "entry_host", "lbl_set_port",
                                               "entry_port"};
    static const char* const KISS_NAMES[4] = {"lbl_set_kiss_host", "entry_kiss_host",
                                              "lbl_set_kiss_port", "entry_kiss_port"};
    // Both address rows are always built, though only one shows; _save_config_quiet stores both
    // pairs of entries whatever type is chosen.
    agwpe_row_ =
        make_address_row(lbl_set_host, entry_host, lbl_set_port, entry_port, AGWPE_NAMES,
                         setting_text(settings_.host), setting_text(settings_.port), net, inner);
    kiss_row_ = make_address_row(lbl_set_kiss_host, entry_kiss_host, lbl_set_kiss_port,
                                 entry_kiss_port, KISS_NAMES, setting_text(settings_.kiss_host),
                                 setting_text(settings_.kiss_port), net, inner);
    sound_card = new SoundCardRow(language_, settings_, net, inner);
    // Must come after SoundCardRow exists, since it toggles that row; it also writes the network
    // card's title and description.
    show_connection_type();

    QVBoxLayout* rec = make_settings_card("card_reconnect", lbl_set_rec_card, cards, inner);
    lbl_set_rec_card->setObjectName("lbl_set_rec_card");
    auto_reconnect_switch = new SwitchButton(inner);
    auto_reconnect_switch->setObjectName("auto_reconnect_switch");
    auto_reconnect_switch->setFont(ui_font(12));
    auto_reconnect_switch->setChecked(config_truth(settings_.auto_reconnect));
    rec->addWidget(auto_reconnect_switch);

    QVBoxLayout* log = make_settings_card("card_log_file", lbl_set_log_card, cards, inner);
    lbl_set_log_card->setObjectName("lbl_set_log_card");
    QHBoxLayout* log_row = make_settings_row(log);
    log_row->setSpacing(10);
    entry_log_file = make_settings_entry("entry_log_file", log_file_path_, inner);
    btn_browse_log = make_button(
        "btn_browse_log",
        {.colour = colour::SLATE_600, .hover = colour::SLATE_700, .min_width = 90}, inner);
    log_row->addWidget(entry_log_file, 1);
    log_row->addWidget(btn_browse_log);

    QVBoxLayout* archive = make_settings_card("card_archive", lbl_set_archive_card, cards, inner);
    lbl_set_archive_card->setObjectName("lbl_set_archive_card");
    archive_switch = new SwitchButton(inner);
    archive_switch->setObjectName("archive_switch");
    archive_switch->setFont(ui_font(12));
    archive_switch->setChecked(config_truth(settings_.archive_enabled));
    archive->addWidget(archive_switch);
    QHBoxLayout* archive_row = make_settings_row(archive);
    archive_row->setSpacing(10);
    entry_archive_path = make_settings_entry(
        "entry_archive_path", QString::fromStdString(config_text(settings_.archive_path)), inner);
    btn_browse_archive = make_button(
        "btn_browse_archive",
        {.colour = colour::SLATE_600, .hover = colour::SLATE_700, .min_width = 90}, inner);
    archive_row->addWidget(entry_archive_path, 1);
    archive_row->addWidget(btn_browse_archive);
    lbl_set_archive_desc = make_label("lbl_set_archive_desc", 11, false, colour::SLATE_400, inner);
    lbl_set_archive_desc->setWordWrap(true);
    archive->addWidget(lbl_set_archive_desc);

    // Both cards read settings_ now and write back into it through gather during a save; the orbit
    // card gets a quiet save it can call itself.
    forward = std::make_unique<ForwardCards>(language_, settings_, cards, inner);
    orbit = std::make_unique<OrbitCard>(
        language_, settings_, dialogs_, [this] { _save_config_quiet(); }, cards, inner);

    btn_save_settings = new QPushButton(inner);
    btn_save_settings->setObjectName("btn_save_settings");
    btn_save_settings->setFixedHeight(36);
    btn_save_settings->setFont(ui_font(12, true));
    btn_save_settings->setCursor(Qt::PointingHandCursor);
    btn_save_settings->setStyleSheet(button_style(colour::EMERALD_600, colour::EMERALD_700));
    auto* save_row = new QHBoxLayout;
    save_row->setContentsMargins(5, 4, 5, 20);
    save_row->addWidget(btn_save_settings);
    cards->addLayout(save_row);
    cards->addStretch(1);

    connect(opt_language, &QComboBox::textActivated, this, &SettingsPage::_on_language_change);
    // A type change only reshows the rows and emits; it is not saved until the next save.
    // currentIndexChanged also fires when the index is set from code after this point.
    connect(opt_connection_type, &QComboBox::currentIndexChanged, this, [this] {
        show_connection_type();
        emit connection_type_changed();
    });
    connect(btn_browse_log, &QPushButton::clicked, this, &SettingsPage::_browse_log_file);
    connect(btn_browse_archive, &QPushButton::clicked, this, &SettingsPage::_browse_archive_file);
    connect(btn_save_settings, &QPushButton::clicked, this, &SettingsPage::_on_manual_save_config);
    // Another elements file is saved and applied at once, like another archive.
    connect(orbit->btn_choose_tle, &QPushButton::clicked, this, [this] {
        // Saves only when choose_elements reports that an elements file was chosen.
        if (orbit->choose_elements()) _save_config_quiet();
    });
}

void SettingsPage::relabel() {
    lbl_set_lang_card->setText(t("settings_lang_card"));
    lbl_set_lang_sub->setText(t("settings_lang_label"));
    lbl_set_conn_type->setText(t("settings_conn_type_lbl"));
    for (QLabel* host : {lbl_set_host, lbl_set_kiss_host}) host->setText(t("settings_host_lbl"));
    for (QLabel* port : {lbl_set_port, lbl_set_kiss_port}) port->setText(t("settings_port_lbl"));
    // Set by index, so it depends on the menu holding AGWPE, KISS TCP and the sound card in
    // ConnectionType order.
    opt_connection_type->setItemText(static_cast<int>(ConnectionType::sound_card),
                                     t("settings_conn_sound_card"));
    sound_card->relabel();
    // Called again because the network card's title and description depend on both the type and
    // the language.
    show_connection_type();
    lbl_set_rec_card->setText(t("settings_reconnect_card"));
    set_caption(auto_reconnect_switch, t("settings_reconnect_switch"));
    lbl_set_log_card->setText(t("settings_log_card"));
    set_caption(btn_browse_log, t("settings_browse_btn"));
    lbl_set_archive_card->setText(t("settings_archive_card"));
    set_caption(archive_switch, t("settings_archive_switch"));
    set_caption(btn_browse_archive, t("settings_browse_btn"));
    lbl_set_archive_desc->setText(t("settings_archive_desc"));
    set_caption(btn_save_settings, t("settings_save_btn"));
    forward->relabel();
    orbit->relabel();
    // Only a person's choice fires textActivated, so this does not come back as a change.
    opt_language->setCurrentText(language_.current_lang == "en" ? ENGLISH : PORTUGUESE);
}

// window_language_ is the Language the page also reads as language_, held without const so it can
// be changed. The language is set before the save so settings_.language stores the new one, and
// the signal comes last; picking the current language does nothing.
void SettingsPage::_on_language_change(const QString& choice) {
    const std::string lang = choice == ENGLISH ? "en" : "pt";
    if (lang == language_.current_lang) return;
    window_language_.current_lang = lang;
    _save_config_quiet();
    emit language_changed(QString::fromStdString(lang));
}

// Copies every widget into settings_, then writes the file. On a failed write it returns false
// without emitting saved, but settings_ keeps the gathered values.
bool SettingsPage::_save_config_quiet() {
    const auto host_of = [](const QLineEdit* entry) {
        const QString host = entry->text().trimmed();
        // A blank host entry stores DEFAULT_HOST rather than an empty host.
        return host.isEmpty() ? std::string(DEFAULT_HOST) : host.toStdString();
    };
    const auto port_of = [](const QLineEdit* entry, int fallback) {
        // When the trimmed text does not parse as a decimal integer, the given default port is
        // stored instead.
        return parse_decimal_integer(entry->text().trimmed().toStdString()).value_or(fallback);
    };
    settings_.host = host_of(entry_host);
    settings_.port = port_of(entry_port, DEFAULT_AGWPE_PORT);
    static constexpr std::string_view TYPE_VALUES[] = {CONNECTION_AGWPE, CONNECTION_KISS,
                                                       CONNECTION_AUDIO};
    // TYPE_VALUES is indexed by ConnectionType, in the same order as the menu entries.
    settings_.connection_type = std::string(TYPE_VALUES[static_cast<int>(connection_type())]);
    settings_.kiss_host = host_of(entry_kiss_host);
    settings_.kiss_port = port_of(entry_kiss_port, DEFAULT_KISS_PORT);
    sound_card->gather(settings_);
    settings_.language = language_.current_lang;
    settings_.auto_reconnect = auto_reconnect_switch->isChecked();
    // The auto-save flag belongs to the log page and is read from it at save time.
    settings_.auto_save = log_page_.auto_save_on();
    settings_.log_file_path = auto_log_path().toStdString();
    settings_.archive_enabled = archive_switch->isChecked();
    // A blank entry keeps the archive the settings named.
    if (const QString archive = entry_archive_path->text().trimmed(); !archive.isEmpty())
        settings_.archive_path = archive.toStdString();
    forward->gather(settings_);
    orbit->gather(settings_);
    if (!save_app_config(settings_, config_path_)) return false;
    emit saved();
    return true;
}

void SettingsPage::_on_manual_save_config() {
    // The confirmation shows only when the file was written.
    if (_save_config_quiet())
        dialogs_.show_message(this, MessageKind::info, QStringLiteral("Talvori-1"),
                              t("saved_settings_popup"));
}

void SettingsPage::_browse_log_file() {
    const QString path = dialogs_.ask_save_path(
        this, {language_.t("settings_log_choose"),
               {QStringLiteral("Log Files (*.log)"), QStringLiteral("Text Files (*.txt)")},
               QStringLiteral("log"),
               QStringLiteral("talvori1_telemetry.log")});
    // An empty path, as from a cancelled dialog, leaves the entry and the file untouched.
    if (path.isEmpty()) return;
    entry_log_file->setText(path);
    // A chosen log path is saved at once, without the save button.
    _save_config_quiet();
}

void SettingsPage::_browse_archive_file() {
    const QString path =
        dialogs_.ask_save_path(this, {t("settings_archive_choose"),
                                      {QStringLiteral("SQLite (*.sqlite *.db)")},
                                      QStringLiteral("sqlite"),
                                      QString::fromStdString(std::string(DEFAULT_ARCHIVE_FILE))});
    if (path.isEmpty()) return;
    entry_archive_path->setText(path);
    _save_config_quiet();
}

QString SettingsPage::auto_log_path() const {
    const QString path = entry_log_file->text().trimmed();
    // A blank entry gives the path read at construction.
    return path.isEmpty() ? log_file_path_ : path;
}

ConnectionSettings SettingsPage::connection_settings() const {
    // Any type other than KISS, the sound card included, yields the AGWPE protocol with the AGWPE
    // entries and password.
    const bool kiss = connection_type() == ConnectionType::kiss;
    const FeedProtocol protocol = kiss ? FeedProtocol::kiss : FeedProtocol::agwpe;
    const QString host = (kiss ? entry_kiss_host : entry_host)->text().trimmed();
    // Unlike a save, the port stays as parse_decimal_integer returned it, with no default when the
    // text does not parse.
    return {protocol, host.isEmpty() ? DEFAULT_HOST : host.toStdString(),
            parse_decimal_integer(
                (kiss ? entry_kiss_port : entry_port)->text().trimmed().toStdString()),
            auto_reconnect_switch->isChecked(),
            kiss ? std::string() : config_text(settings_.agwpe_password)};
}

ConnectionType SettingsPage::connection_type() const {
    return static_cast<ConnectionType>(opt_connection_type->currentIndex());
}

void SettingsPage::show_connection_type() {
    const ConnectionType type = connection_type();
    agwpe_row_->setVisible(type == ConnectionType::agwpe);
    kiss_row_->setVisible(type == ConnectionType::kiss);
    sound_card->set_visible(type == ConnectionType::sound_card);
    // Both key tables are indexed by ConnectionType: AGWPE, KISS, sound card.
    static constexpr const char* CARD_KEYS[] = {"settings_net_card", "settings_net_card_kiss",
                                                "settings_net_card_audio"};
    static constexpr const char* DESC_KEYS[] = {"settings_net_desc", "settings_net_desc_kiss",
                                                "settings_net_desc_audio"};
    lbl_set_net_card->setText(t(CARD_KEYS[static_cast<int>(type)]));
    lbl_set_net_desc->setText(t(DESC_KEYS[static_cast<int>(type)]));
}

}  // namespace talvori
