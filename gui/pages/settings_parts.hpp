#pragma once
// The building blocks of the settings page's cards: labels, entries, bordered cards and rows.
#include <QString>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace talvori {

inline constexpr int SETTINGS_ROW_SPACING = 8;

QLabel* make_settings_label(const char* name, int px, QWidget* parent);
QLineEdit* make_settings_entry(const char* name, const QString& text, QWidget* parent);
// A bordered card with its title, added to page; rows go into the returned layout.
QVBoxLayout* make_settings_card(const char* name, QLabel*& title, QVBoxLayout* page,
                                QWidget* parent);
QHBoxLayout* make_settings_row(QVBoxLayout* body);

}  // namespace talvori
