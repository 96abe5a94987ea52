// The trial items the local trial centre offers: one per situation the
// program meets on the real site (question forms, item-page encodings,
// closed trials). Tests look items up by id and compare with `answer`.
#pragma once

#include <QList>
#include <QString>

struct SiteItem
{
    // How the application page asks its question.
    enum class Form { Attribute, Plain, Report };
    // How the item page delivers the attribute line.
    enum class Delivery { Utf8, Script, GbkHeader, GbkMeta, Missing };
    enum class State { Open, Applied, Winners, Review };
    // Where the application page's item link points.
    enum class Link { Local, LocalhostHost, WithQuery, Foreign };

    int id = 0;
    QString title;
    QString question;
    // What follows the question on the item page's attribute line, up to
    // "</li>": the separator and the value as markup.
    QString lineMarkup;
    // The answer the program should arrive at; empty when there is none.
    QString answer;
    Form form = Form::Attribute;
    Delivery delivery = Delivery::Utf8;
    State state = State::Open;
    Link link = Link::Local;
    QString categoryId;
    // The page asks for a trial report after a successful application.
    bool reportNote = false;
};

class SiteCatalogue
{
public:
    SiteCatalogue() = delete;

    static const QList<SiteItem>& items();
    // Null when no item has the id.
    static const SiteItem* item(int id);
};
