// The automatic tab's walk along a list page by its items: once the page
// shows its items, it reads them, passes over those applied for before and
// those the user's filter keeps closed, and has the next one opened where
// its link lies. Written pacing waits the written 2 s before reading the
// page; fast pacing reads as soon as the items are drawn, within those 2 s.
#pragma once

#include "ListPageReader.h"
#include "ListWalk.h"
#include "ListWalking.h"
#include "TrialRecorder.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <QUrl>

class QWebEngineView;
class RecordDatabase;
class SessionLogin;
struct TrialSettings;

class ListWalker : public ListWalking
{
    Q_OBJECT

public:
    // Reads the list `view` shows, at the pace and through the filter of
    // `settings` (the walk's), which outlive the walker; what `login`'s
    // account applied for before, and what it passes over, are in `records`.
    ListWalker(QWebEngineView* view, const SessionLogin* login, const TrialSettings* settings,
               RecordDatabase* records, QObject* parent = nullptr);

    void visit(const QUrl& list) override;
    void stop() override;
    void restart() override;
    QString place() const override { return m_place; }

    static constexpr int kListPauseMs = 2000;
    // How often fast pacing looks whether the items are drawn.
    static constexpr int kLookMs = 50;

private slots:
    void slotLook();

private:
    void goOn();
    // False when the walk was stopped or moved meanwhile.
    bool still(quint64 visit) const { return visit == m_visit; }

    ListPageReader m_reader;
    const SessionLogin* m_login;
    const TrialSettings* m_settings;
    TrialRecorder m_recorder;
    ListWalk m_walk;
    QTimer m_timer;
    QElapsedTimer m_waited;
    QString m_place;
    // Every visit and stop gets a number: a page answer that comes after a
    // newer one was asked for is dropped.
    quint64 m_visit = 0;
};
