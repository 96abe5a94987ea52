#include "persistence/ItemKey.h"

#include <QStringList>
#include <QUrlQuery>

#include <algorithm>

namespace {

// The parameters that name the item on the centres we know.
bool namesItem(const QString& parameter)
{
    const QString name = parameter.toLower();
    return name == QLatin1String("id") || name == QLatin1String("itemid") ||
           name == QLatin1String("item_id");
}

bool isNumber(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// The item's number alone where a parameter holds it; otherwise every
// parameter that is not tracking, in name order, so that two items of a
// centre without numbers stay apart.
QString keptQuery(const QUrl& url)
{
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& item : items) {
        if (namesItem(item.first) && isNumber(item.second))
            return QStringLiteral("id=") + item.second;
    }
    QStringList kept;
    for (const auto& item : items) {
        if (!ItemKey::isTracking(item.first))
            kept << QString::fromLatin1(QUrl::toPercentEncoding(item.first) + '=' +
                                        QUrl::toPercentEncoding(item.second));
    }
    kept.sort();
    return kept.join(QLatin1Char('&'));
}

} // namespace

bool ItemKey::isTracking(const QString& parameter)
{
    static const QStringList tracking = {QStringLiteral("spm"), QStringLiteral("scm"),
                                         QStringLiteral("pvid"), QStringLiteral("from")};
    const QString name = parameter.toLower();
    return tracking.contains(name) || name.startsWith(QLatin1String("utm_"));
}

QString ItemKey::of(const QUrl& url, const QUrl& base)
{
    const QUrl address = url.isRelative() && base.isValid() ? base.resolved(url) : url;
    if (!address.isValid() || address.scheme().isEmpty() || address.host().isEmpty())
        return {};
    QUrl key;
    key.setScheme(address.scheme().toLower());
    key.setHost(address.host().toLower());
    // A port the scheme implies is no difference.
    const int port = address.port();
    const int implied = key.scheme() == QLatin1String("https")  ? 443
                        : key.scheme() == QLatin1String("http") ? 80
                                                                : -1;
    key.setPort(port == implied ? -1 : port);
    const QString path = address.path(QUrl::FullyDecoded);
    key.setPath(path.isEmpty() ? QStringLiteral("/") : path, QUrl::DecodedMode);
    const QString query = keptQuery(address);
    if (!query.isEmpty())
        key.setQuery(query, QUrl::StrictMode);
    return key.toString(QUrl::FullyEncoded);
}
