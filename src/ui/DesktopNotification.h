// A notice handed to the desktop's notification service
// (org.freedesktop.Notifications on the session bus). The desktop shows it
// for as long as the notice asks, whether or not this program still runs,
// so a run may end as soon as the service has taken it.
#pragma once

#include <QObject>
#include <QString>

class QDBusPendingCallWatcher;

class DesktopNotification : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotification(QObject* parent = nullptr);

    // Whether a notification service is on the session bus now.
    static bool isAvailable();

    // Asks the service what it can show, then hands it the notice; one
    // sigDelivered() follows. `timeoutMs`: how long the desktop shows it.
    void send(const QString& title, const QString& body, int timeoutMs);

    // How long each call may wait for the service's answer.
    static constexpr int kCallLimitMs = 5000;

signals:
    // true: the service took the notice (and gave it an id); false: it
    // refused it or did not answer in time.
    void sigDelivered(bool delivered);

private:
    void notify(bool bodyIsMarkup);
    void slotNotified(QDBusPendingCallWatcher* call);

    QString m_title;
    QString m_body;
    int m_timeoutMs = 0;
};
