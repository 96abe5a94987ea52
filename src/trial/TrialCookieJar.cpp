#include "TrialCookieJar.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>

TrialCookieJar::TrialCookieJar(QObject* parent) : QNetworkCookieJar(parent) {}

void TrialCookieJar::mirror(QWebEngineCookieStore* store)
{
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie& cookie) { insertCookie(cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie& cookie) { deleteCookie(cookie); });
    store->loadAllCookies();
}

void TrialCookieJar::clear()
{
    setAllCookies({});
}

int TrialCookieJar::count() const
{
    return int(allCookies().size());
}
