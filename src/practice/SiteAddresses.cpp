#include "SiteAddresses.h"

#include <QSettings>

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
    return m_base + QStringLiteral("/list.htm#!/search/?tab=2&page=1");
}

QString SiteAddresses::listTemplateUrl() const
{
    return m_base + QStringLiteral("/list.htm?catid=100&spm=pindor.trial#!/search/"
                                   "?o_cat_id=%speid%&page=%pageid%&tab=0&anchor=true");
}

QUrl SiteAddresses::applicationUrl(int itemId) const
{
    return QUrl(m_base + QStringLiteral("/apply.htm?id=%1").arg(itemId));
}

QUrl SiteAddresses::applicationUrl(int itemId, const QString& variant) const
{
    return QUrl(m_base + QStringLiteral("/apply.htm?id=%1&variant=%2").arg(itemId).arg(variant));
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
    localhost.replace(QStringLiteral("//127.0.0.1:"), QStringLiteral("//localhost:"));
    return {m_base + QStringLiteral("/item.htm"), localhost + QStringLiteral("/item.htm")};
}

void SiteAddresses::pointConfigAt(const QString& iniFile) const
{
    QSettings settings(iniFile, QSettings::IniFormat);
    settings.setValue(QStringLiteral("main/lurl"), loginUrl());
    settings.setValue(QStringLiteral("main/shouurl"), manualListUrl());
    settings.setValue(QStringLiteral("main/mourl"), listTemplateUrl());
    settings.sync();
}
