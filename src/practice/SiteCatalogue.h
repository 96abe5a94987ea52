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

struct SiteCategory
{
    QString name;
    QString id;
};

// A group of the list page's category tree, with its categories.
struct SiteGroup
{
    QString name;
    QString id;
    QList<SiteCategory> categories;
};

// An account the practice centre knows: its password is checked at login.
// Any other name logs in with any password.
struct SiteAccount
{
    QString name;
    QString password;
};

class SiteCatalogue
{
public:
    SiteCatalogue() = delete;

    static const QList<SiteItem>& items();
    // Null when no item has the id.
    static const SiteItem* item(int id);
    // "其他试用" is the last group, as on the real site.
    static const QList<SiteGroup>& groups();
    // The group id of a category; empty when no group has it.
    static QString groupOf(const QString& categoryId);
    static const QList<SiteAccount>& accounts();
    // Null when no account has the name.
    static const SiteAccount* account(const QString& name);

    // A category whose list pages never run out, for long runs: page n holds
    // the items kEndlessFirstId + 6 (n - 1) onward, each made when first asked for.
    static constexpr int kEndlessFirstId = 100000;
    static SiteGroup endlessGroup();
    static SiteCategory endlessCategory();

    // Eight open items, kWalkFirstId onward, whose titles hold words to
    // filter by. The category and its group are not in the catalogue's
    // tree: a list page shows them when its address names either id.
    static constexpr int kWalkFirstId = 40;
    static SiteGroup walkGroup();
    static SiteCategory walkCategory();
};
