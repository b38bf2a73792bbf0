/*
 * Replaces colour tokens in style sheet text. A static table maps each name to its colour
 * constant, and a regular expression finds every @NAME token. The text between matches is copied
 * through unchanged, and a name missing from the table is left exactly as written.
 */
#include "palette.hpp"

#include <QHash>
#include <QRegularExpression>

namespace talvori {

QString themed(const QString& rules) {
    // Built once, on the first call. A colour added to palette.hpp can be used as a token only
    // after it also gets an entry here under the same name.
    static const QHash<QString, QString> names{
        {QStringLiteral("NIGHT"), colour::NIGHT},
        {QStringLiteral("HEADER"), colour::HEADER},
        {QStringLiteral("SLATE_900"), colour::SLATE_900},
        {QStringLiteral("GRAY_900"), colour::GRAY_900},
        {QStringLiteral("SLATE_850"), colour::SLATE_850},
        {QStringLiteral("SLATE_800"), colour::SLATE_800},
        {QStringLiteral("SLATE_700"), colour::SLATE_700},
        {QStringLiteral("SLATE_600"), colour::SLATE_600},
        {QStringLiteral("SLATE_500"), colour::SLATE_500},
        {QStringLiteral("SLATE_400"), colour::SLATE_400},
        {QStringLiteral("SLATE_300"), colour::SLATE_300},
        {QStringLiteral("SLATE_200"), colour::SLATE_200},
        {QStringLiteral("SLATE_50"), colour::SLATE_50},
        {QStringLiteral("TEXT"), colour::TEXT},
        {QStringLiteral("WHITE"), colour::WHITE},
        {QStringLiteral("NAVY"), colour::NAVY},
        {QStringLiteral("NAVY_HOVER"), colour::NAVY_HOVER},
        {QStringLiteral("SKY_400"), colour::SKY_400},
        {QStringLiteral("SKY_600"), colour::SKY_600},
        {QStringLiteral("SKY_700"), colour::SKY_700},
        {QStringLiteral("BLUE"), colour::BLUE},
        {QStringLiteral("BLUE_HOVER"), colour::BLUE_HOVER},
        {QStringLiteral("EMERALD_400"), colour::EMERALD_400},
        {QStringLiteral("EMERALD_500"), colour::EMERALD_500},
        {QStringLiteral("EMERALD_600"), colour::EMERALD_600},
        {QStringLiteral("EMERALD_700"), colour::EMERALD_700},
        {QStringLiteral("EMERALD_900"), colour::EMERALD_900},
        {QStringLiteral("AMBER_400"), colour::AMBER_400},
        {QStringLiteral("AMBER_950"), colour::AMBER_950},
        {QStringLiteral("AMBER_900"), colour::AMBER_900},
        {QStringLiteral("RED_400"), colour::RED_400},
        {QStringLiteral("RED_600"), colour::RED_600},
        {QStringLiteral("RED_700"), colour::RED_700},
        {QStringLiteral("RED_800"), colour::RED_800},
        {QStringLiteral("RED_950"), colour::RED_950},
        {QStringLiteral("VIOLET_600"), colour::VIOLET_600},
        {QStringLiteral("VIOLET_700"), colour::VIOLET_700},
        {QStringLiteral("WINDOW"), colour::WINDOW},
        {QStringLiteral("BASE"), colour::BASE},
        {QStringLiteral("MENU"), colour::MENU},
        {QStringLiteral("ENTRY"), colour::ENTRY},
        {QStringLiteral("ENTRY_BORDER"), colour::ENTRY_BORDER},
        {QStringLiteral("GREY_700"), colour::GREY_700},
        {QStringLiteral("GREY_500"), colour::GREY_500},
        {QStringLiteral("GREY_400"), colour::GREY_400},
        {QStringLiteral("GREY_300"), colour::GREY_300},
        {QStringLiteral("GREY_200"), colour::GREY_200},
    };
    // A token is '@' followed by a capital letter and then any capitals, digits or underscores;
    // lowercase text such as "@media" never matches.
    static const QRegularExpression token(QStringLiteral("@([A-Z][A-Z0-9_]*)"));
    QString out;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : token.globalMatch(rules)) {
        // Copies the text between the previous match's end and this match's start.
        out += rules.mid(from, m.capturedStart() - from);
        // An unknown name keeps the whole match, so "@FOO" stays "@FOO". A known one is replaced:
        // "solid @SLATE_700;" becomes "solid #334155;".
        out += names.value(m.captured(1), m.captured(0));
        from = m.capturedEnd();
    }
    // Appends the text after the last match; with no match at all, rules comes back unchanged.
    return out + rules.mid(from);
}

}  // namespace talvori
