// Reads a trial list page by its structure: the items it shows, each with
// the link to its application page and its title, in page order; and where an item's link
// lies on the screen. Its scripts run in a world of their own, so the page's
// replacements of built-ins cannot steer them, and a point is used only
// inside the view.
#pragma once

#include "ListItem.h"
#include "automation/ButtonLocator.h"

#include <QList>
#include <QPointer>
#include <QVariant>

#include <optional>

class QWebEngineView;

class ListPageReader
{
public:
    // What the page shows now.
    struct Reading
    {
        QList<ListItem> items;
        // Clickable blocks drawn in the list, read as items or not: where
        // no item is read from them, the page is still no empty one.
        int cells = 0;
    };

    explicit ListPageReader(QWebEngineView* view);

    // Nothing when the page did not answer. GUI thread; waits for the page
    // in a nested loop.
    std::optional<Reading> read();
    // The items of read().
    std::optional<QList<ListItem>> items();
    // The screen point of the shown link to `url`, scrolled into the view
    // when needed; nothing when no such link can take a click.
    std::optional<ButtonLocator::Target> locate(const QString& url);

    // The page's answer as items: entries without an address are dropped.
    static QList<ListItem> itemsFromAnswer(const QVariant& answer);

    // How long the page may take to answer.
    static constexpr int kTimeoutMs = 3000;

private:
    QVariant ask(const QString& kind, const QString& url);

    QPointer<QWebEngineView> m_view;
};
