#pragma once
// A window on a settings file in a throw-away directory, with scripted dialogs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <memory>

#include "qt_text.hpp"
#include "scripted_dialogs.hpp"
#include "settings.hpp"
#include "settings_print.hpp"
#include "talvori_app.hpp"

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace talvori {

// The wall clock of every window a test opens: one fixed local instant, so no text the window
// writes depends on when the test runs.
inline QDateTime test_now() {
    return QDateTime(QDate(2026, 3, 14), QTime(6, 10, 50));
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString config_path() const { return dir.filePath("config.json"); }

    void write_config(const QByteArray& json) const {
        QFile file(config_path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }

    // The settings file as saved; empty when there is none.
    QByteArray saved_text() const {
        QFile file(config_path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The settings file as saved, read as the window reads it.
    Settings saved_settings() const { return load_app_config(config_path().toStdString()); }

    // A window on the settings file at settings_path, config_path() when empty.
    TalvoriApp& open_window(const QString& settings_path = {}) {
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        window = std::make_unique<TalvoriApp>(
            std::move(scripted),
            (settings_path.isEmpty() ? config_path() : settings_path).toStdString(), test_now);
        return *window;
    }

    template <typename T = QWidget>
    T* find(const char* name) const {
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // What a button shows: its caption without the escaping of "&".
    static QString caption(const QAbstractButton* button) {
        return button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    }

    QString shown_text(const char* name) const {
        if (auto* label = window->findChild<QLabel*>(QString::fromLatin1(name)))
            return label->text();
        return caption(find<QAbstractButton>(name));
    }

    QTemporaryDir dir;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<TalvoriApp> window;
};

}  // namespace talvori
