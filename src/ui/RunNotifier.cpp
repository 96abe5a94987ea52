#include "ui/RunNotifier.h"

#include "mail/SummaryMail.h"

#ifdef PINDOR_DESKTOP_NOTIFICATIONS
#include "ui/DesktopNotification.h"
#endif

#include <QDebug>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

RunNotifier::RunNotifier(QObject* parent)
    : QObject(parent), m_connectLimit(SummaryMail::kConnectLimitMs),
      m_totalLimit(SummaryMail::kTotalLimitMs)
{
}

RunNotifier::~RunNotifier() = default;

void RunNotifier::setMailLimits(int connectMilliseconds, int totalMilliseconds)
{
    m_connectLimit = connectMilliseconds;
    m_totalLimit = totalMilliseconds;
}

void RunNotifier::announce(const QString& title, const QStringList& lines)
{
    // Two parts end on their own: the notice and the mail.
    auto remaining = std::make_shared<int>(2);
    const Done partDone = [this, remaining] {
        if (--*remaining == 0)
            emit sigAnnounced();
    };
    showNotice(title, lines, partDone);
    auto* mail = new SummaryMail(this);
    mail->setLimits(m_connectLimit, m_totalLimit);
    connect(mail, &SummaryMail::sigDone, this, [mail, partDone] {
        mail->deleteLater();
        partDone();
    });
    if (mail->send(lines))
        return;
    mail->deleteLater();
    // Queued: a caller that quits on it has returned from this call first.
    QTimer::singleShot(0, this, partDone);
}

void RunNotifier::showNotice(const QString& title, const QStringList& lines, const Done& done)
{
#ifdef PINDOR_DESKTOP_NOTIFICATIONS
    if (DesktopNotification::isAvailable()) {
        auto* notification = new DesktopNotification(this);
        connect(notification, &DesktopNotification::sigDelivered, this,
                [this, notification, title, lines, done](bool delivered) {
                    notification->deleteLater();
                    if (delivered) {
                        qDebug().noquote() << "notice handed to the desktop:" << title;
                        done();
                    } else {
                        showInTray(title, lines, done);
                    }
                });
        notification->send(title, lines.join(QLatin1Char('\n')), m_noticeMs);
        return;
    }
#endif
    showInTray(title, lines, done);
}

void RunNotifier::showInTray(const QString& title, const QStringList& lines, const Done& done)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qDebug().noquote() << "no system tray for the notice:" << title << "|"
                           << lines.join(QStringLiteral(" | "));
        QTimer::singleShot(0, this, done);
        return;
    }
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/image/soft.png")), this);
        m_tray->setToolTip(QStringLiteral("pindor"));
        m_hideTray.setSingleShot(true);
        connect(&m_hideTray, &QTimer::timeout, m_tray, &QSystemTrayIcon::hide);
    }
    // A message needs its icon in the tray.
    m_tray->show();
    m_tray->showMessage(title, lines.join(QLatin1Char('\n')), m_tray->icon(), m_noticeMs);
    // The icon only carries the message; it leaves the tray with the last one.
    m_hideTray.start(m_noticeMs);
    // The message goes with the program: it must have been seen for its time first
    // (a coarse timer may end up to 5% early).
    QTimer::singleShot(m_noticeMs, Qt::PreciseTimer, this, done);
}
