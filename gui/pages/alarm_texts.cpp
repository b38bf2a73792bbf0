/*
 * Turns alarms, transitions and limits into text cells for the alarm page's tables. Numbers use up
 * to ten significant digits, and times print in UTC from milliseconds. State and severity names
 * are picked by index from '|'-separated catalogue lists.
 */
#include "alarm_texts.hpp"

#include <QDateTime>
#include <QTimeZone>
#include <chrono>

#include "palette.hpp"
#include "qt_text.hpp"

namespace talvori {
namespace {

QString number(double value) {
    return QString::number(value, 'g', 10);
}

QString optional_number(const std::optional<double>& value) {
    // An absent limit shows as an en dash.
    return value ? number(*value) : QStringLiteral("–");
}

QString nth(const QString& list, int index) {
    const QStringList names = list.split('|');
    // An index outside the list prints as the bare number; for example, index 5 of "a|b|c" gives
    // "5".
    return index >= 0 && index < names.size() ? names[index] : QString::number(index);
}

}  // namespace

QString utc_text(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString state_text(const Language& language, int state) {
    return nth(language.t("alarm_states"), state);
}

QString severity_text(const Language& language, int severity) {
    return nth(language.t("alarm_severities"), severity);
}

const char* severity_colour(int severity) {
    // Normal, and any value the switch does not list, falls through to the slate colour.
    switch (static_cast<Severity>(severity)) {
        case Severity::red:
            return colour::RED_400;
        case Severity::yellow:
            return colour::AMBER_400;
        case Severity::normal:
            break;
    }
    return colour::SLATE_400;
}

QStringList active_cells(const Language& language, const Alarm& alarm) {
    QStringList detail;
    // Only the pieces that exist are joined by the bullet, so a missing piece leaves no empty
    // slot.
    if (!alarm.detail.empty()) detail << qs(alarm.detail);
    if (alarm.shelved_until)
        detail << language.t("alarm_shelved_until")
                      .replace("{time}", utc_text(ms_of(*alarm.shelved_until)));
    if (!alarm.operator_name.empty())
        detail << (alarm.comment.empty() ? qs(alarm.operator_name)
                                         : qs(alarm.operator_name + ": " + alarm.comment));
    return {qs(alarm.rule),
            severity_text(language, static_cast<int>(alarm.highest)),
            state_text(language, static_cast<int>(alarm.state)),
            number(alarm.value),
            number(alarm.worst),
            utc_text(ms_of(alarm.raised)),
            detail.join(QStringLiteral("  •  "))};
}

QStringList transition_cells(const Language& language, const AlarmRecord& r) {
    return {utc_text(r.time_ms),
            qs(r.rule),
            severity_text(language, r.highest),
            state_text(language, r.from_state) + QStringLiteral(" → ") +
                state_text(language, r.to_state),
            number(r.value),
            number(r.worst),
            qs(r.operator_name),
            qs(r.comment),
            qs(r.detail)};
}

QStringList limit_cells(std::string_view value, const Limit& limit) {
    return {qs(value),
            optional_number(limit.red_low),
            optional_number(limit.yellow_low),
            optional_number(limit.yellow_high),
            optional_number(limit.red_high),
            QString::number(limit.persistence)};
}

}  // namespace talvori
