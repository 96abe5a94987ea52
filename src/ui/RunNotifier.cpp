#include "ui/RunNotifier.h"

#include "mail/SummaryMail.h"

#include <QDebug>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QTimer>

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
    showNotice(title, lines);
    auto* mail = new SummaryMail(this);
    mail->setLimits(m_connectLimit, m_totalLimit);
    connect(mail, &SummaryMail::sigDone, this, [this, mail] {
        mail->deleteLater();
        emit sigAnnounced();
    });
    if (mail->send(lines))
        return;
    mail->deleteLater();
    // Queued: a caller that quits on it has returned from this call first.
    QTimer::singleShot(0, this, &RunNotifier::sigAnnounced);
}

void RunNotifier::showNotice(const QString& title, const QStringList& lines)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        qDebug().noquote() << "no system tray for the notice:" << title << "|"
                           << lines.join(QStringLiteral(" | "));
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
    m_tray->showMessage(title, lines.join(QLatin1Char('\n')), m_tray->icon(), kMessageMs);
    // The icon only carries the message; it leaves the tray with the last one.
    m_hideTray.start(kMessageMs);
}
