// The form in which the practice centre draws its list and application
// pages, chosen by query parameters: trial centres carry the same markers in
// pages shaped differently, and the program has to cope with each shape.
#pragma once

#include <QList>
#include <QString>

class QUrlQuery;

struct PageShape
{
    // How the submit panel appears after the apply click ("panel=").
    enum class Panel {
        // Absolute, z-index 10: the default, no parameter.
        Overlay,
        // position:fixed, z-index 20.
        Fixed,
        // position:absolute without a z-index, no dialog role.
        Block,
        // A <dialog> opened with showModal().
        Dialog,
        // A form in the page's normal flow, shown below the apply button.
        Flow
    };
    // How the success shows after the submit click ("success=").
    enum class Success {
        // #J_Done in the panel's place, with its close mark "×": the default.
        Panel,
        // The panel vanishes; "申请成功" appears far below the first screen.
        Below,
        // The page goes on to /done.htm?id=N, a new document.
        Page
    };
    // The form of the list's item links ("links=").
    enum class Links {
        // /apply.htm?id=N: the default.
        Query,
        // /apply/N.htm
        Path,
        // apply.htm?id=N, without the leading slash.
        Relative,
        // /apply.htm?spm=a1z0d.6&id=N&from=list
        Extra,
        // No links: cells that open the item from a click handler.
        Script
    };
    // Hostile or broken forms of an application page ("variant=").
    enum class Variant {
        Normal,
        // The apply button does nothing; a large animation beside it.
        Dead,
        // Another item's "免费申请" link comes first in page order.
        Related,
        // The page's own script lies about where the apply button lies.
        Lying
    };

    Panel panel = Panel::Overlay;
    Success success = Success::Panel;
    Links links = Links::Query;
    Variant variant = Variant::Normal;

    // The parameters that differ from the default, e.g.
    // "panel=block&success=page&links=path"; empty for the default shape.
    QString query() const;
    // The same without "links": what a list passes on to its item pages.
    QString applicationQuery() const;
    // A short name for a test row, e.g. "block/page/path"; "default".
    QString name() const;
    bool isDefault() const;
    // Defaults for missing or unknown values.
    static PageShape fromQuery(const QUrlQuery& query);
    static Variant variantNamed(const QString& name);

    // The shapes the tests walk: every panel with every success, the link
    // forms spread over them so that each meets every success. A shape
    // newly met on a site is added here.
    static QList<PageShape> table();

    bool operator==(const PageShape& other) const;
};
