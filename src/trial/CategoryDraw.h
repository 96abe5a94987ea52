// The automatic walk's choice of its next list page: a chosen category
// (deid/id*), drawn from G_RANDOM, at the page after the one it was last
// walked at, counted over every draw of this object.
#pragma once

#include <QString>
#include <QStringList>

class CategoryDraw
{
public:
    // The list address of main/mourl with %speid% and %pageid% filled in;
    // `current` gets the chosen entry. With no chosen category: an empty
    // address, and `current` is cleared.
    QString next(QString* current);
    // The list address of main/mourl for the chosen entry `chosen` ("name&id"
    // or a bare id) at list page `page`.
    static QString listAddress(const QString& chosen, int page);
    // Every category starts again at its first page (another account's walk).
    void restart() { m_history.clear(); }

private:
    static QString idOf(const QString& chosen);

    // Every category id handed out, in order: how often an id was picked is
    // the list page it is walked at next.
    QStringList m_history;
};
