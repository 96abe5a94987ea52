// The walk along a list page by its items, as the automatic walk asks for
// it: what reads the page and finds where its links lie on the screen (a
// view's business) is behind this interface, so that the walk needs no
// widget. ListWalker is the one the program uses.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QUrl>

class ListWalking : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The list page `list` is shown: go on along it.
    virtual void visit(const QUrl& list) = 0;
    // Nothing more for the page shown so far.
    virtual void stop() = 0;
    // Stopped, and every page's items are to do again (another account).
    virtual void restart() = 0;
    // "第 3/6 个": the place of the item opened last on its page.
    virtual QString place() const = 0;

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
};
