// The addresses of a trial centre at one base address, as the configuration
// file holds them. Shared by the centre in this process and by the practice
// folder, which points at a centre running in another process.
#pragma once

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
    QUrl applicationUrl(int itemId) const;
    // With the query's "variant": "dead", "related" or "lying".
    QUrl applicationUrl(int itemId, const QString& variant) const;
    QUrl promoUrl() const;
    QUrl itemUrl(int itemId) const;
    // The two accepted item-page prefixes (127.0.0.1 and localhost).
    QStringList itemPagePrefixes() const;
    // Points main/lurl, main/shouurl and main/mourl of an INI file here.
    void pointConfigAt(const QString& iniFile) const;

private:
    QString m_base;
};
