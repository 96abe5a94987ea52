/*
 * Builds the centre's addresses by appending paths to m_base, which must therefore end without a
 * slash. List addresses may carry a page shape, which withShape() adds to the query before the
 * fragment is attached. pointConfigAt() stores the login address and both list addresses in an INI
 * file.
 */
#include "SiteAddresses.h"

#include "SitePages.h"

#include <QSettings>

namespace {

// The shape's parameters after those an address has already.
QString withShape(const QString& address, const PageShape& shape)
{
    const QString query = shape.query();
    if (query.isEmpty())
        return address;
    // "/list.htm" becomes "/list.htm?panel=block", while "/list.htm?catid=100" becomes
    // "/list.htm?catid=100&panel=block".
    return address + (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           query;
}

} // namespace

SiteAddresses::SiteAddresses(const QString& baseUrl) : m_base(baseUrl) {}

SiteAddresses SiteAddresses::onLoopback(int port)
{
    return SiteAddresses(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

QString SiteAddresses::loginUrl() const
{
    return m_base + QStringLiteral("/member/login.jhtml");
}

QString SiteAddresses::manualListUrl() const
{
    return manualListUrl(PageShape());
}

QString SiteAddresses::listTemplateUrl() const
{
    return listTemplateUrl(PageShape());
}

QString SiteAddresses::manualListUrl(const PageShape& shape) const
{
    // The fragment goes on last: a browser does not send it to the server, and its own '?' would
    // make withShape() choose '&' wrongly.
    return withShape(m_base + QStringLiteral("/list.htm"), shape) +
           QStringLiteral("#!/search/?tab=2&page=1");
}

QString SiteAddresses::listTemplateUrl(const PageShape& shape) const
{
    // %speid% and %pageid% stay in the text as placeholders. The result is a QString because QUrl
    // would re-encode their percent signs.
    return withShape(m_base + QStringLiteral("/list.htm?catid=100&spm=pindor.trial"), shape) +
           QStringLiteral("#!/search/?o_cat_id=%speid%&page=%pageid%&tab=0&anchor=true");
}

QUrl SiteAddresses::listUrl(const PageShape& shape) const
{
    return QUrl(withShape(m_base + QStringLiteral("/list.htm"), shape));
}

QUrl SiteAddresses::applicationUrl(int itemId) const
{
    return QUrl(m_base + QStringLiteral("/apply.htm?id=%1").arg(itemId));
}

QUrl SiteAddresses::applicationUrl(int itemId, const QString& variant) const
{
    return QUrl(m_base + QStringLiteral("/apply.htm?id=%1&variant=%2").arg(itemId).arg(variant));
}

QUrl SiteAddresses::applicationUrl(int itemId, const PageShape& shape) const
{
    // Resolves the link as a browser on the list page would: both "apply.htm?id=7" and
    // "/apply.htm?id=7" end up directly under the base address.
    return listUrl().resolved(QUrl(SitePages::itemHref(itemId, shape)));
}

QUrl SiteAddresses::doneUrl(int itemId) const
{
    return QUrl(m_base + QStringLiteral("/done.htm?id=%1").arg(itemId));
}

QUrl SiteAddresses::promoUrl() const
{
    return QUrl(m_base + QStringLiteral("/promo.htm"));
}

QUrl SiteAddresses::itemUrl(int itemId) const
{
    return QUrl(m_base + QStringLiteral("/item.htm?id=%1").arg(itemId));
}

QStringList SiteAddresses::itemPagePrefixes() const
{
    QString localhost = m_base;
    // The slashes and colon limit the replacement to the host. With a base on another host nothing
    // is replaced and both prefixes are equal.
    localhost.replace(QStringLiteral("//127.0.0.1:"), QStringLiteral("//localhost:"));
    return {m_base + QStringLiteral("/item.htm"), localhost + QStringLiteral("/item.htm")};
}

void SiteAddresses::pointConfigAt(const QString& iniFile, const PageShape& shape) const
{
    QSettings settings(iniFile, QSettings::IniFormat);
    settings.setValue(QStringLiteral("main/lurl"), loginUrl());
    settings.setValue(QStringLiteral("main/shouurl"), manualListUrl(shape));
    settings.setValue(QStringLiteral("main/mourl"), listTemplateUrl(shape));
    // Writes the three keys out now, so that the next reader of the file finds them; other keys in
    // it are kept.
    settings.sync();
}
