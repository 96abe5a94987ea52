// The notice at the end of a run, scheduled or by hand: a desktop
// notification, and the summary mail when the user asked for it. A run ends
// the program on sigAnnounced, so the notice must outlive that moment: it
// goes to the desktop's notification service where one is on the session
// bus, else to the system tray, whose message lasts only as long as the
// program does, so sigAnnounced waits until it has been shown for its time.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QSystemTrayIcon;
class SummaryMail;

class RunNotifier : public QObject
{
    Q_OBJECT

public:
    explicit RunNotifier(QObject* parent = nullptr);
    ~RunNotifier() override;

    // Shows `title` and `lines` as a desktop notification, and sends one
    // summary mail when the user asked for it; at most one mail per call.
    void announce(const QString& title, const QStringList& lines);

    // Tests shorten the wait for the mail; see SummaryMail::setLimits.
    void setMailLimits(int connectMilliseconds, int totalMilliseconds);
    // How long the notice is shown; tests shorten it.
    void setNoticeMilliseconds(int milliseconds) { m_noticeMs = milliseconds; }
    int noticeMilliseconds() const { return m_noticeMs; }
    // The tray icon of the last notice; null where none was shown in the tray.
    QSystemTrayIcon* trayIcon() const { return m_tray; }

    // How long the notification stays.
    static constexpr int kMessageMs = 15000;

signals:
    // The notice is with the desktop's service or has been shown for its
    // time, and the mail is sent or given up (bounded waits): the program may quit now.
    void sigAnnounced();

private:
    using Done = std::function<void()>;
    void showNotice(const QString& title, const QStringList& lines, const Done& done);
    void showInTray(const QString& title, const QStringList& lines, const Done& done);

    QSystemTrayIcon* m_tray = nullptr;
    QTimer m_hideTray;
    int m_connectLimit;
    int m_totalLimit;
    int m_noticeMs = kMessageMs;
};
