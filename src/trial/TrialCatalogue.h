// The trial centre's category tree: read out of its list page and stored as
// species/typename0, 1, ... in the configuration file.
#pragma once

#include <QString>
#include <QStringList>

class ConfigStore;

class TrialCatalogue
{
public:
    TrialCatalogue() = delete;

    // One entry per group that has items, groups in ascending order of their
    // key: "group&id^" followed by "item&id," per item, the page's last item first.
    static QStringList parseCategories(const QString& pageHtml);
    // Writes the entries as species/typename0, 1, ...; keys beyond them stay.
    static void saveCategories(const QString& pageHtml);

    // The list page that carries the whole tree, on the host of `categoryTemplate`
    // (main/mourl), so that a locally served trial centre is asked as well.
    static QString catalogueUrl(const QString& categoryTemplate);
    // Downloads the catalogue page on the host of `categoryTemplate` and
    // saves its entries; with no answer nothing is written.
    static void refresh(const QString& categoryTemplate);
    // Every load of `config` with main/renew = 1 calls refresh() with the
    // main/mourl it has loaded.
    static void refreshOnRenew(ConfigStore* config);
};
