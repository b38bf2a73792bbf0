#pragma once
// Desktop notifications of red alarms through the freedesktop notification service
// (org.freedesktop.Notifications.Notify on the session bus). Only transitions that the alarm
// board marked as a notice (within the rule's rate cap) and that are red are told. The call is
// asynchronous: the window never waits for the bus. With no bus, or no service on it, nothing
// is shown and one line says so, once.
#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <string>

#include "language.hpp"
#include "station.hpp"

namespace talvori {

class DesktopNotifier final : public QObject {
    Q_OBJECT
  public:
    using Told = std::function<void(const std::string& line)>;

    // bus: the session bus, or a test's own; told: where the one line goes.
    DesktopNotifier(const Language& language, QDBusConnection bus, Told told, QObject* parent);

    void notify(const AlarmRecord& transition);

  private:
    void unavailable(const QString& why);

    const Language& language_;
    QDBusConnection bus_;
    Told told_;
    bool told_unavailable_ = false;
};

}  // namespace talvori
