// The summary of a run, mailed once through the mood mail's mailbox to that
// same mailbox: only when the user asked for it (mail/summary) and the
// mailbox is one of the supported services with a saved password.
#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class Smtp;

class SummaryMail : public QObject
{
    Q_OBJECT

public:
    explicit SummaryMail(QObject* parent = nullptr);
    ~SummaryMail() override;

    // The setting is ticked and the saved mailbox can send.
    static bool isWanted();
    static QString subjectFor(const QDate& day);
    // The lines as HTML, one per line, their text escaped.
    static QString bodyFor(const QStringList& lines);

    // Starts the one mail of this object. False, and no sigDone, when it is
    // not wanted or was started before.
    bool send(const QStringList& lines);

    // Each connection attempt, and the whole dialogue with its retries.
    void setLimits(int connectMilliseconds, int totalMilliseconds);
    static constexpr int kConnectLimitMs = 15000;
    static constexpr int kTotalLimitMs = 45000;
    // After the server's goodbye, how long the connection may take to close.
    static constexpr int kCloseWaitMs = 3000;

signals:
    // The server took the mail, or the mail was given up.
    void sigDone(bool sent);

private slots:
    void slotSmtpFinished();
    void slotSmtpClosed();
    void slotTotalLimitReached();

private:
    void end();

    QPointer<Smtp> m_smtp;
    QTimer m_totalLimit;
    int m_connectLimit = kConnectLimitMs;
    bool m_started = false;
    bool m_sent = false;
    bool m_finished = false;
    bool m_ended = false;
};
