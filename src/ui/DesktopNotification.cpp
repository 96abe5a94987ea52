/*
 * Delivers a notice over the session bus in two asynchronous steps. send() stores the notice and
 * asks for the service's capabilities; the answer leads to notify(), which makes the real call,
 * and slotNotified() turns that reply into sigDelivered(). The texts wait in members between the
 * steps, so an object should carry one notice at a time: a second send() before the first answer
 * would replace them.
 */
#include "ui/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

QDBusMessage call(const QString& method)
{
    // The service's name is also the name of its interface, so it is passed twice.
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

} // namespace

DesktopNotification::DesktopNotification(QObject* parent) : QObject(parent) {}

bool DesktopNotification::isAvailable()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    // The interface pointer is null without a bus connection, so it is tested before use. The
    // query itself waits for the bus to answer.
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(kService).value();
}

void DesktopNotification::send(const QString& title, const QString& body, int timeoutMs)
{
    m_title = title;
    m_body = body;
    m_timeoutMs = timeoutMs;
    // A service that reads markup would take "<" in an account name for a tag.
    auto* watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(
                                        call(QStringLiteral("GetCapabilities")), kCallLimitMs),
                                    this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answer) {
                const QDBusPendingReply<QStringList> reply = *answer;
                answer->deleteLater();
                // An error or a timeout here does not stop the notice; it is treated as a service
                // without markup, and the body goes out unescaped.
                notify(!reply.isError() && reply.value().contains(QStringLiteral("body-markup")));
            });
}

void DesktopNotification::notify(bool bodyIsMarkup)
{
    QDBusMessage message = call(QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("org.example.pindor")}};
    // The argument types must match the interface's signature, so the id is an unsigned 0U; zero
    // means that no earlier notice is replaced.
    message << QStringLiteral("pindor") << 0U << QStringLiteral("org.example.pindor") << m_title
            << (bodyIsMarkup ? m_body.toHtmlEscaped() : m_body) << QStringList() << hints
            << m_timeoutMs;
    auto* watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(message, kCallLimitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopNotification::slotNotified);
}

void DesktopNotification::slotNotified(QDBusPendingCallWatcher* answer)
{
    // A reply that does not hold an unsigned id counts as an error too, and so as not delivered.
    const QDBusPendingReply<uint> reply = *answer;
    answer->deleteLater();
    if (reply.isError()) {
        qDebug().noquote() << "the desktop's notification service did not take the notice:"
                           << reply.error().message();
        emit sigDelivered(false);
        return;
    }
    emit sigDelivered(true);
}
