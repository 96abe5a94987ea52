// Which SMTP server sends for a mailbox: the supported mail services and
// their servers are settings (mail/domain…, mail/host…).
#pragma once

#include <QString>

class MailHosts
{
public:
    MailHosts() = delete;

    // The SMTP server of the supported mail service that ends the address,
    // compared ignoring case; empty when no service matches.
    static QString forAddress(const QString& address);
};
