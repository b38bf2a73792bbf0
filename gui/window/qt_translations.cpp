/*
 * Keeps one Qt translator in step with the window's language. installed_ mirrors whether it is
 * registered with the application, so repeated calls with the same language do nothing.
 */
#include "qt_translations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace talvori {

void QtTranslations::follow(std::string_view lang) {
    const bool wanted = lang != "en";
    if (wanted == installed_) return;
    if (!wanted) {
        QCoreApplication::removeTranslator(&portuguese_);
        installed_ = false;
        return;
    }
    // The catalogue of the language's main variety (qtbase_pt_BR), else of Portuguese alone.
    if (!loaded_) {
        loaded_ = portuguese_.load(QLocale(QLocale::Portuguese), QStringLiteral("qtbase"),
                                   QStringLiteral("_"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    // A failed load leaves both flags false, so the next non-English call tries loading again.
    if (loaded_) installed_ = QCoreApplication::installTranslator(&portuguese_);
}

}  // namespace talvori
