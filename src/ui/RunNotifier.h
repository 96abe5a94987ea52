// The notice at the end of a run, scheduled or by hand: a desktop
// notification where a system tray exists, and the summary mail when the
// user asked for it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QSystemTrayIcon;
class SummaryMail;

class RunNotifier : public QObject
{
    Q_OBJECT

public:
    explicit RunNotifier(QObject* parent = nullptr);
    ~RunNotifier() override;

    // Shows `title` and `lines` as a desktop notification where a system tray
    // exists, and sends one summary mail when the user asked for it; at most one mail per call.
    void announce(const QString& title, const QStringList& lines);

    // Tests shorten the wait for the mail; see SummaryMail::setLimits.
    void setMailLimits(int connectMilliseconds, int totalMilliseconds);
    // The tray icon of the last notice; null where there is no tray.
    QSystemTrayIcon* trayIcon() const { return m_tray; }

    // How long the notification stays.
    static constexpr int kMessageMs = 15000;

signals:
    // The notice is shown and the mail sent or given up (bounded wait): the program may quit now.
    void sigAnnounced();

private:
    void showNotice(const QString& title, const QStringList& lines);

    QSystemTrayIcon* m_tray = nullptr;
    QTimer m_hideTray;
    int m_connectLimit;
    int m_totalLimit;
};
