/*
 * Translates a page shape to and from query text. The name arrays tie the two together: a string's
 * position must equal its enum value, because named() and nameOf() cast between index and enum.
 * What query() leaves out fromQuery() fills with defaults, so a shape survives the round trip.
 */
#include "PageShape.h"

#include <QStringList>
#include <QUrlQuery>

#include <array>

namespace {

// The parameter values, in the order of each enum; the first is the default.
const std::array<const char*, 5> kPanels{"overlay", "fixed", "block", "dialog", "flow"};
const std::array<const char*, 3> kSuccesses{"panel", "below", "page"};
const std::array<const char*, 5> kLinks{"query", "path", "relative", "extra", "script"};
const std::array<const char*, 4> kVariants{"normal", "dead", "related", "lying"};

template <typename Enum, std::size_t N>
Enum named(const std::array<const char*, N>& names, const QString& name)
{
    // The match is exact and case-sensitive: "fixed" gives index 1, while "Fixed" or an empty
    // string runs through to the default below.
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            return Enum(i);
    }
    return Enum(0);
}

template <typename Enum, std::size_t N>
QString nameOf(const std::array<const char*, N>& names, Enum value)
{
    return QString::fromLatin1(names[std::size_t(value)]);
}

} // namespace

QString PageShape::applicationQuery() const
{
    QStringList parameters;
    if (panel != Panel::Overlay)
        parameters << QStringLiteral("panel=") + nameOf(kPanels, panel);
    if (success != Success::Panel)
        parameters << QStringLiteral("success=") + nameOf(kSuccesses, success);
    if (variant != Variant::Normal)
        parameters << QStringLiteral("variant=") + nameOf(kVariants, variant);
    return parameters.join(QLatin1Char('&'));
}

QString PageShape::query() const
{
    QStringList parameters;
    // An empty entry would still be joined, and links alone would come out as "&links=path".
    if (!applicationQuery().isEmpty())
        parameters << applicationQuery();
    if (links != Links::Query)
        parameters << QStringLiteral("links=") + nameOf(kLinks, links);
    return parameters.join(QLatin1Char('&'));
}

QString PageShape::name() const
{
    if (isDefault())
        return QStringLiteral("default");
    // Unlike query(), this spells out default fields too: a shape that differs only in its links
    // is "overlay/panel/path".
    QString shape = nameOf(kPanels, panel) + QLatin1Char('/') + nameOf(kSuccesses, success) +
                    QLatin1Char('/') + nameOf(kLinks, links);
    if (variant != Variant::Normal)
        shape += QLatin1Char('/') + nameOf(kVariants, variant);
    return shape;
}

bool PageShape::isDefault() const
{
    // The member initialisers are thus the one definition of the default; they must agree with the
    // first name in each array.
    return *this == PageShape();
}

PageShape PageShape::fromQuery(const QUrlQuery& query)
{
    PageShape shape;
    shape.panel = named<Panel>(kPanels, query.queryItemValue(QStringLiteral("panel")));
    shape.success = named<Success>(kSuccesses, query.queryItemValue(QStringLiteral("success")));
    shape.links = named<Links>(kLinks, query.queryItemValue(QStringLiteral("links")));
    shape.variant = variantNamed(query.queryItemValue(QStringLiteral("variant")));
    return shape;
}

PageShape::Variant PageShape::variantNamed(const QString& name)
{
    return named<Variant>(kVariants, name);
}

QList<PageShape> PageShape::table()
{
    QList<PageShape> shapes;
    for (int panel = 0; panel < int(kPanels.size()); ++panel) {
        for (int success = 0; success < int(kSuccesses.size()); ++success) {
            PageShape shape;
            shape.panel = Panel(panel);
            // Panel 3 with success 2 gives 5 % 5 = 0, the query form. Over the 15 rows each link
            // form comes up three times; variant stays Normal.
            shape.success = Success(success);
            // A Latin square: each link form once with every success.
            shape.links = Links((panel + success) % int(kLinks.size()));
            shapes << shape;
        }
    }
    return shapes;
}

bool PageShape::operator==(const PageShape& other) const
{
    // A new field has to be compared here as well, or isDefault() would call a shape default
    // although that field differs.
    return panel == other.panel && success == other.success && links == other.links &&
           variant == other.variant;
}
