/*
 * Sends red, notice-marked alarm transitions to the freedesktop notification service as an
 * asynchronous Notify call on the given bus. The title and body are catalogue texts whose {name}
 * placeholders are filled from the record. A bus that is not connected, or an error reply, goes to
 * unavailable. That reports through told_ only the first time in the notifier's life; later
 * failures pass silently.
 */
#include "desktop_notifier.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QVariantMap>

namespace talvori {
namespace {

constexpr const char* SERVICE = "org.freedesktop.Notifications";
constexpr const char* PATH = "/org/freedesktop/Notifications";
constexpr const char* INTERFACE = "org.freedesktop.Notifications";
// The desktop entry's name, which is also its icon's.
constexpr const char* APP_NAME = "talvori1_decoder";
// The notification service's urgency levels: 0 low, 1 normal, 2 critical (stays until dismissed).
constexpr uchar URGENCY_CRITICAL = 2;
// -1: the service's own time-out.
constexpr int EXPIRE_DEFAULT = -1;

// text is taken by value, so the caller's string is unchanged. Every occurrence is replaced:
// "{rule} ({rule})" with rule "temp" gives "temp (temp)". A placeholder with no value stays as
// written.
QString filled(QString text, std::initializer_list<std::pair<const char*, QString>> values) {
    for (const auto& [name, value] : values)
        text.replace(QStringLiteral("{%1}").arg(QLatin1String(name)), value);
    return text;
}

}  // namespace

DesktopNotifier::DesktopNotifier(const Language& language, QDBusConnection bus, Told told,
                                 QObject* parent)
    : QObject(parent), language_(language), bus_(std::move(bus)), told_(std::move(told)) {}

void DesktopNotifier::notify(const AlarmRecord& r) {
    // Transitions not marked as a notice, and any severity other than red, are dropped silently.
    if (!r.notice || r.severity != static_cast<int>(Severity::red)) return;
    // The bus error's message can be empty; unavailable then falls back to the catalogue's own
    // reason.
    if (!bus_.isConnected()) return unavailable(bus_.lastError().message());

    const QString rule = QString::fromStdString(r.rule);
    // The time is shown in UTC, for example "2024-01-05 14:03:22".
    const QString time = QDateTime::fromMSecsSinceEpoch(r.time_ms, Qt::UTC)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // An empty detail adds nothing; otherwise " — " and the detail are appended where {detail}
    // stands.
    const QString detail =
        r.detail.empty() ? QString() : QStringLiteral(" — ") + QString::fromStdString(r.detail);
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, "Notify");
    // The arguments follow Notify's order: application name, replaces-id 0 (a new notification),
    // icon, summary, body, no actions, the hints, and the time-out.
    call << QString::fromLatin1(APP_NAME) << uint(0) << QString::fromLatin1(APP_NAME)
         << filled(language_.t("alarm_notify_title"), {{"rule", rule}})
         << filled(language_.t("alarm_notify_body"),
                   {{"value", QString::number(r.value)}, {"time", time}, {"detail", detail}})
         << QStringList()
         << QVariantMap{{"urgency", QVariant::fromValue(URGENCY_CRITICAL)},
                        {"desktop-entry", QString::fromLatin1(APP_NAME)}}
         << EXPIRE_DEFAULT;
    // The watcher is a child of the notifier and deletes itself once the reply arrives.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* done) {
                const QDBusPendingReply<uint> reply = *done;
                if (reply.isError()) unavailable(reply.error().message());
                done->deleteLater();
            });
}

void DesktopNotifier::unavailable(const QString& why) {
    // One flag for the notifier's whole life: only the first failure is reported.
    if (told_unavailable_) return;
    told_unavailable_ = true;
    const QString reason = why.isEmpty() ? language_.t("alarm_notify_no_bus") : why;
    told_(filled(language_.t("alarm_notify_unavailable"), {{"reason", reason}}).toStdString());
}

}  // namespace talvori
