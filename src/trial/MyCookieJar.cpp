/*
 * Keeps an in-memory copy of a browser cookie store by following its added and removed signals.
 */
#include "MyCookieJar.h"

#include <QNetworkCookie>
#include <QWebEngineCookieStore>

MyCookieJar::MyCookieJar(QObject* parent) : QNetworkCookieJar(parent) {}

void MyCookieJar::mirror(QWebEngineCookieStore* store)
{
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie& cookie) { insertCookie(cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie& cookie) { deleteCookie(cookie); });
    // Called after connecting, because the cookies already in the store are reported through
    // cookieAdded as well.
    store->loadAllCookies();
}

void MyCookieJar::clear()
{
    setAllCookies({});
}

int MyCookieJar::count() const
{
    return int(allCookies().size());
}
