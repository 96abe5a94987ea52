// An item's identity, as "already applied" compares it: the address's
// scheme, host, port, path and the item's number, without what a link or a
// redirect adds on the way (tracking parameters, other parameters next to
// the number, the fragment). A list link and the address its page ends up
// at then give the same key.
#pragma once

#include <QString>
#include <QUrl>

class ItemKey
{
public:
    ItemKey() = delete;

    // `base` resolves a relative address (a link as a page writes it).
    // Empty for an address without scheme or host.
    static QString of(const QUrl& url, const QUrl& base = QUrl());
    // An address as records store it.
    static QString of(const QString& url) { return of(QUrl(url)); }
    // Whether `parameter` only says where a visitor came from.
    static bool isTracking(const QString& parameter);
};
