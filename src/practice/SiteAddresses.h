// The addresses of a trial centre at one base address, as the configuration
// file holds them. Shared by the centre in this process and by the practice
// folder, which points at a centre running in another process.
#pragma once

#include "PageShape.h"

#include <QString>
#include <QStringList>
#include <QUrl>

class SiteAddresses
{
public:
    // "http://127.0.0.1:<port>"
    explicit SiteAddresses(const QString& baseUrl);
    static SiteAddresses onLoopback(int port);

    QString baseUrl() const { return m_base; }
    QString loginUrl() const;
    QString manualListUrl() const;
    QString listTemplateUrl() const;
    // The same lists in a shape of the centre's: their item links take its
    // form and lead to item pages of its panel, success and variant.
    QString manualListUrl(const PageShape& shape) const;
    QString listTemplateUrl(const PageShape& shape) const;
    // "/list.htm?<shape>"
    QUrl listUrl(const PageShape& shape = {}) const;
    QUrl applicationUrl(int itemId) const;
    // With the query's "variant": "dead", "related" or "lying".
    QUrl applicationUrl(int itemId, const QString& variant) const;
    // The address a list of that shape opens for the item (its link
    // resolved, or what its cell's click opens).
    QUrl applicationUrl(int itemId, const PageShape& shape) const;
    // The success page of PageShape::Success::Page.
    QUrl doneUrl(int itemId) const;
    QUrl promoUrl() const;
    QUrl itemUrl(int itemId) const;
    // The two accepted item-page prefixes (127.0.0.1 and localhost).
    QStringList itemPagePrefixes() const;
    // Points main/lurl, main/shouurl and main/mourl of an INI file here; the
    // two lists in that shape.
    void pointConfigAt(const QString& iniFile, const PageShape& shape = {}) const;

private:
    QString m_base;
};
