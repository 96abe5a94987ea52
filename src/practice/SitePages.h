// The markup of the local trial centre's pages. Everything the program looks
// for is written here literally, independent of the program's own constants,
// so that a wrong marker in the program shows up as a failing test.
#pragma once

#include "PageShape.h"
#include "SiteCatalogue.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

class SitePages
{
public:
    SitePages() = delete;

    // Hostile or broken forms of an application page, for the tests of what
    // the program trusts (the query's "variant").
    using Variant = PageShape::Variant;
    // Normal for a name it does not know.
    static Variant variantNamed(const QString& name);

    // A page body with its Content-Type header.
    struct Page
    {
        QByteArray body;
        QByteArray contentType;
    };

    // Page coordinates (CSS pixels from the page's top left, not scrolled).
    static constexpr int GridLeft = 200;
    static constexpr int GridTop = 90;
    static constexpr int CellWidth = 380;
    static constexpr int CellHeight = 157;
    // Where the application page draws its buttons.
    static constexpr QPoint ApplyTopLeft{520, 330};
    static constexpr QPoint ApplyCentre{600, 356};
    static constexpr QPoint SubmitCentre{494, 358};
    static constexpr QPoint CloseCentre{760, 180};
    // The submit panel's top left, border included, in every shape but the
    // flow form, which opens below the apply button.
    static constexpr QPoint PanelTopLeft{300, 150};
    static constexpr QPoint FlowPanelTopLeft{300, 392};
    // Where the success far below the first screen shows.
    static constexpr int BelowTop = 1400;
    // The submit button's centre once the panel of that shape is open, page
    // not scrolled.
    static QPoint submitCentre(PageShape::Panel panel);
    // The close mark's centre once the success of that shape shows; a null
    // point for the success page, which has none.
    static QPoint closeCentre(PageShape::Panel panel, PageShape::Success success);
    // The centre of the list's first cell (a cell is 10 pixels smaller than
    // its step).
    static constexpr QPoint FirstCellCentre{GridLeft + (CellWidth - 10) / 2,
                                            GridTop + (CellHeight - 10) / 2};

    // buttonTypes: one login button per entry, its "type" attribute ("" for
    // none). hold: clicks are counted in #J_Clicks but the form never posts.
    static Page login(const QStringList& buttonTypes, bool hold, const QString& error);
    static Page account(const QString& accountName);
    // `endless`: the catalogue also offers the endless category. The shape
    // gives the form of the item links and is passed on to the item pages.
    static Page list(const QString& keyword, bool endless = false, const PageShape& shape = {});
    static Page application(const SiteItem& item, const QString& baseUrl, bool appliedByAccount,
                            const PageShape& shape = {});
    // The success page of PageShape::Success::Page.
    static Page done(const SiteItem& item);
    // An item link as a list of that shape writes it (not resolved); for
    // cells without links, the address their click opens.
    static QString itemHref(int itemId, const PageShape& shape);
    // A promotion page that makes every address look like the login page's,
    // holds fields with the login ids and sends what is typed into them to
    // /collect.
    static Page promotion();
    // The item an application page's related link leads to.
    static int relatedItemOf(int itemId);
    static Page itemPage(const SiteItem& item);
    static Page taskPage();
    static Page index(const QString& baseUrl);

    static QString itemLink(const SiteItem& item, const QString& baseUrl);
    static QString htmlEscape(const QString& text);
    static QString jsString(const QString& text);
};
