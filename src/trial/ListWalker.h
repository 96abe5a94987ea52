// The automatic tab's walk along a list page by its items: once the page
// shows its items, it reads them, passes over those applied for before and
// those the user's filter keeps closed, and has the next one opened where
// its link lies. Written pacing waits the written 2 s before reading the
// page; fast pacing reads as soon as the items are drawn, within those 2 s.
#pragma once

#include "ListPageReader.h"
#include "ListWalk.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <QUrl>

class QWebEngineView;

class ListWalker : public QObject
{
    Q_OBJECT

public:
    explicit ListWalker(QWebEngineView* view, QObject* parent = nullptr);

    // The list page `list` is shown: go on along it.
    void visit(const QUrl& list);
    // Nothing more for the page shown so far.
    void stop();
    // Stopped, and every page's items are to do again (another account).
    void restart();
    // "第 3/6 个": the place of the item opened last on its page.
    QString place() const { return m_place; }

    static constexpr int kListPauseMs = 2000;
    // How often fast pacing looks whether the items are drawn.
    static constexpr int kLookMs = 50;

signals:
    // Open an item at its link: `screen` for the real pointer, `global` for
    // window events.
    void sigOpenAt(const QPoint& screen, const QPoint& global, bool scrolled);
    // Open an item at the grid cell `index`: its link cannot take a click.
    void sigOpenCell(int index);
    // Every item of the page is done, or the page did not answer.
    void sigPageDone();
    // The page shows no item at all.
    void sigPageEmpty();
    // The page shows items, but none as a link that can be read: walk it by
    // the written grid.
    void sigPageUnreadable();
    void sigTip(const QString& text);

private slots:
    void slotLook();

private:
    void goOn();
    // False when the walk was stopped or moved meanwhile.
    bool still(quint64 visit) const { return visit == m_visit; }

    ListPageReader m_reader;
    ListWalk m_walk;
    QTimer m_timer;
    QElapsedTimer m_waited;
    QString m_place;
    // Every visit and stop gets a number: a page answer that comes after a
    // newer one was asked for is dropped.
    quint64 m_visit = 0;
};
