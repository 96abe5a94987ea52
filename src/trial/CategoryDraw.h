// The automatic walk's choice of its next list page: one of the chosen
// categories (deid/id*), drawn from G_RANDOM, at the page after the one it
// was last walked at, counted over every draw of this object. The categories
// that ended in this walk are kept here, not in the file: the user's choice
// stays as it was made, whatever way the walk ends. The choice and the list
// address (main/mourl) come with each call, as the settings hold them then.
#pragma once

#include <QString>
#include <QStringList>

class CategoryDraw
{
public:
    // The list address of `urlTemplate` with %speid% and %pageid% filled in
    // for an entry of `chosen`; `current` gets the entry. With no chosen
    // category left: an empty address, and `current` is cleared.
    QString next(const QStringList& chosen, const QString& urlTemplate, QString* current);
    // The list address of `urlTemplate` for the chosen entry `chosen`
    // ("name&id" or a bare id) at list page `page`.
    static QString listAddress(const QString& urlTemplate, const QString& chosen, int page);
    // `category` has ended in this walk and is drawn no more. False when
    // none of `chosen` is left.
    bool drop(const QString& category, const QStringList& chosen);
    // The entries of `chosen` not yet ended in this walk.
    QStringList left(const QStringList& chosen) const;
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
