#include "mail/MailHosts.h"

#include "persistence/ConfigValues.h"

#include <utility>

QString MailHosts::forAddress(const QString& address)
{
    const std::pair<const QString&, const QString&> services[] = {
        {G_MAIL_DOMAIN163, G_MAIL_HOST163},
        {G_MAIL_DOMAINQQ, G_MAIL_HOSTQQ},
        {G_MAIL_DOMAIN126, G_MAIL_HOST126},
    };
    for (const auto& [domain, host] : services) {
        if (!domain.isEmpty() && address.endsWith(QLatin1Char('@') + domain, Qt::CaseInsensitive))
            return host;
    }
    return {};
}
