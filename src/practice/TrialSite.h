// The local trial centre: a small HTTP server on 127.0.0.1 that serves the
// login, list, application and item pages the program works with, and
// records every login and every submitted application for the tests.
#pragma once

#include "SiteAddresses.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

struct SiteApplication
{
    int itemId = 0;
    // Taken from the "lgc" cookie, percent-decoded; empty without a login.
    QString account;
    QString answer;
};

struct SiteLogin
{
    QString user;
    QString password;
};

class TrialSite
{
public:
    TrialSite();
    ~TrialSite();
    TrialSite(const TrialSite&) = delete;
    TrialSite& operator=(const TrialSite&) = delete;

    // Binds 127.0.0.1 on `port` (0: a free one) and serves from a thread of
    // its own. False when the port cannot be bound.
    bool start(int port = 0);
    void stop();
    bool isRunning() const;

    int port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    QUrl url(const QString& pathAndQuery) const;

    // The addresses as cxauto.xdv holds them.
    SiteAddresses addresses() const;
    QString loginUrl() const;
    QString manualListUrl() const;
    QString listTemplateUrl() const;
    // The lists in a shape (SiteAddresses).
    QString manualListUrl(const PageShape& shape) const;
    QString listTemplateUrl(const PageShape& shape) const;
    QUrl listUrl(const PageShape& shape = {}) const;
    QUrl applicationUrl(int itemId) const;
    // The item's application page in a hostile or broken form: "dead",
    // "related" or "lying" (SitePages::Variant).
    QUrl applicationUrl(int itemId, const QString& variant) const;
    // What a list of that shape opens for the item.
    QUrl applicationUrl(int itemId, const PageShape& shape) const;
    QUrl doneUrl(int itemId) const;
    // The promotion page linked from the login page, which collects what is
    // typed into its login-named fields.
    QUrl promoUrl() const;
    QUrl itemUrl(int itemId) const;
    // The two accepted item-page prefixes (127.0.0.1 and localhost).
    QStringList itemPagePrefixes() const;
    // Points main/lurl, main/shouurl and main/mourl of an INI file here; the
    // two lists in that shape.
    void pointConfigAt(const QString& iniFile, const PageShape& shape = {}) const;

    QList<SiteApplication> applications() const;
    QList<SiteLogin> logins() const;
    // Every non-empty value the promotion page sent to /collect, in order.
    QList<QString> collected() const;
    // The item of every application page served, in order: what was opened.
    QList<int> applicationVisits() const;
    void clearRecords();
    // The list page then also offers the endless category (for long runs).
    void setEndless(bool endless);

private:
    class Server;
    std::unique_ptr<Server> m_server;
};
