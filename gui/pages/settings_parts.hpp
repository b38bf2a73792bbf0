#pragma once
// The building blocks of the settings page's cards: labels, entries, bordered cards and rows.
#include <QString>

#include "settings.hpp"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace talvori {

inline constexpr int SETTINGS_ROW_SPACING = 8;

// A number setting as its entry shows it; empty when the file holds no number there.
QString setting_number_text(const Setting<double>& setting);

QLabel* make_settings_label(const char* name, int px, QWidget* parent);
QLineEdit* make_settings_entry(const char* name, const QString& text, QWidget* parent);
// A bordered card with its title, added to page; rows go into the returned layout.
QVBoxLayout* make_settings_card(const char* name, QLabel*& title, QVBoxLayout* page,
                                QWidget* parent);
QHBoxLayout* make_settings_row(QVBoxLayout* body);
// A label and its entry, added to row; the entry's width is fixed unless 0.
QLineEdit* add_settings_field(QHBoxLayout* row, QLabel*& label, const char* label_name,
                              const char* entry_name, const QString& text, int width,
                              QWidget* parent);

}  // namespace talvori
