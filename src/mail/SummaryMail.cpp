#include "mail/SummaryMail.h"

#include "mail/MailHosts.h"
#include "mail/Smtp.h"
#include "persistence/ConfigValues.h"

#include <QDebug>

namespace {

QString ownMailbox()
{
    return QLatin1Char('<') + G_MAIL_ADDRESS.trimmed() + QLatin1Char('>');
}

} // namespace

SummaryMail::SummaryMail(QObject* parent) : QObject(parent)
{
    m_totalLimit.setSingleShot(true);
    m_totalLimit.setInterval(kTotalLimitMs);
    connect(&m_totalLimit, &QTimer::timeout, this, &SummaryMail::slotTotalLimitReached);
}

SummaryMail::~SummaryMail() = default;

bool SummaryMail::isWanted()
{
    const QString address = G_MAIL_ADDRESS.trimmed();
    if (G_MAIL_SUMMARY != 1 || address.isEmpty() || G_MAIL_PASSWD.trimmed().isEmpty())
        return false;
    return !MailHosts::forAddress(address).isEmpty() &&
           Smtp::isSendable(ownMailbox(), {ownMailbox()}, subjectFor(QDate::currentDate()));
}

QString SummaryMail::subjectFor(const QDate& day)
{
    return QStringLiteral("pindor 运行汇总 ") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString SummaryMail::bodyFor(const QStringList& lines)
{
    QStringList escaped;
    for (const QString& line : lines)
        escaped << line.toHtmlEscaped();
    // A bare LF becomes CR LF on the wire; CR LF itself would turn into a second <BR>.
    return escaped.join(QStringLiteral("<BR>\n"));
}

void SummaryMail::setLimits(int connectMilliseconds, int totalMilliseconds)
{
    m_connectLimit = connectMilliseconds;
    m_totalLimit.setInterval(totalMilliseconds);
    if (m_smtp)
        m_smtp->setConnectLimit(connectMilliseconds);
}

bool SummaryMail::send(const QStringList& lines)
{
    if (m_started || !isWanted())
        return false;
    m_started = true;
    const QString address = G_MAIL_ADDRESS.trimmed();
    const QString host = MailHosts::forAddress(address);
    qDebug().noquote() << "summary mail through" << host;
    m_smtp = new Smtp(host, QString::number(G_MAIL_SMTPPORT), address, G_MAIL_PASSWD.trimmed(),
                      ownMailbox(), {ownMailbox()}, subjectFor(QDate::currentDate()),
                      bodyFor(lines), this);
    m_smtp->setConnectLimit(m_connectLimit);
    // The server has the mail once it accepted the body; QUIT is a courtesy.
    connect(m_smtp, &Smtp::status, this, [this] { m_sent = true; });
    connect(m_smtp, &Smtp::finished, this, &SummaryMail::slotSmtpFinished);
    connect(m_smtp, &Smtp::closed, this, &SummaryMail::slotSmtpClosed);
    m_totalLimit.start();
    return true;
}

// A given-up mail has its log written already; a sent one writes it when its
// connection closes, which should not be cut short.
void SummaryMail::slotSmtpFinished()
{
    m_finished = true;
    if (!m_sent) {
        end();
        return;
    }
    m_totalLimit.start(qBound(0, m_totalLimit.remainingTime(), kCloseWaitMs));
}

void SummaryMail::slotSmtpClosed()
{
    if (m_finished)
        end();
}

void SummaryMail::slotTotalLimitReached()
{
    if (!m_finished)
        qDebug("summary mail: no answer in time, given up");
    end();
}

void SummaryMail::end()
{
    if (m_ended)
        return;
    m_ended = true;
    m_totalLimit.stop();
    // Deleting closes a connection that still hangs; no retry follows.
    if (m_smtp)
        m_smtp->deleteLater();
    qDebug().noquote() << "summary mail" << (m_sent ? "sent" : "not sent");
    emit sigDone(m_sent);
}
