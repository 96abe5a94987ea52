// The automatic walk's choice of its next list page: a chosen category
// (deid/id*), drawn from G_RANDOM, at the page after the one it was last
// walked at, counted over every draw of this object. The categories that
// ended in this walk are kept here, not in the file: the user's choice
// stays as it was made, whatever way the walk ends.
#pragma once

#include <QString>
#include <QStringList>

class CategoryDraw
{
public:
    // The list address of main/mourl with %speid% and %pageid% filled in;
    // `current` gets the chosen entry. With no chosen category left: an
    // empty address, and `current` is cleared.
    QString next(QString* current);
    // The list address of main/mourl for the chosen entry `chosen` ("name&id"
    // or a bare id) at list page `page`.
    static QString listAddress(const QString& chosen, int page);
    // `category` has ended in this walk and is drawn no more. False when
    // no chosen category is left.
    bool drop(const QString& category);
    // The chosen categories not yet ended in this walk.
    QStringList left() const;
    // Every category starts again at its first page, and none has ended
    // (another account's walk, or a new start).
    void restart();

private:
    static QString idOf(const QString& chosen);

    // Every category id handed out, in order: how often an id was picked is
    // the list page it is walked at next.
    QStringList m_history;
    QStringList m_ended;
};
