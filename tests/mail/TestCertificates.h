// Certificates made at test time with openssl: a test CA with a server
// certificate for 127.0.0.1 and localhost, and a second server certificate
// from a CA that nobody trusts.
#pragma once

#include <QString>
#include <QStringList>

class TestCertificates
{
public:
    explicit TestCertificates(const QString& folder);

    // False with error() telling which openssl step failed.
    bool make();
    QString error() const { return m_error; }

    QString caFile() const;
    QString serverCertFile() const;
    QString serverKeyFile() const;
    QString strangerCertFile() const;
    QString strangerKeyFile() const;

    // Adds the test CA to the default SSL configuration; the system's CAs stay.
    bool trustCa() const;

private:
    QString path(const QString& name) const;
    bool makeCa(const QString& name);
    bool makeServerCertificate(const QString& name, const QString& caName);
    bool openssl(const QStringList& arguments);

    QString m_folder;
    QString m_error;
};
