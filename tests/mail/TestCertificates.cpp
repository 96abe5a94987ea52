/*
 * Builds two certificate chains with the openssl command line, one for the server under test and
 * one for a stranger. make() writes the extension file, then the two CAs, then a server
 * certificate signed by each; the files go into one folder under fixed names, which the path
 * methods return. Each step runs through openssl(), which keeps the output of a failed call.
 * trustCa() needs the files of make() and makes only the first CA known to this process.
 */
#include "TestCertificates.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

// Elliptic curve keys are quick to make. "-nodes" leaves the key file unencrypted, so a server can
// load it without asking for a passphrase.
const QStringList kEcKey = {
    QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

} // namespace

TestCertificates::TestCertificates(const QString& folder) : m_folder(folder) {}

QString TestCertificates::path(const QString& name) const
{
    return m_folder + QLatin1Char('/') + name;
}

QString TestCertificates::caFile() const
{
    return path(QStringLiteral("ca.pem"));
}

QString TestCertificates::serverCertFile() const
{
    return path(QStringLiteral("server.pem"));
}

QString TestCertificates::serverKeyFile() const
{
    return path(QStringLiteral("server.key"));
}

QString TestCertificates::strangerCertFile() const
{
    return path(QStringLiteral("stranger.pem"));
}

QString TestCertificates::strangerKeyFile() const
{
    return path(QStringLiteral("stranger.key"));
}

bool TestCertificates::make()
{
    // Used by makeServerCertificate() for both certificates, so it must exist, closed and thus
    // flushed, before openssl runs.
    QFile extensions(path(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the extension file");
        return false;
    }
    extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                     "basicConstraints=CA:FALSE\n"
                     "extendedKeyUsage=serverAuth\n");
    extensions.close();
    // The CAs come before the certificates they sign. The chain stops at the first failure, so
    // m_error tells of that step.
    return makeCa(QStringLiteral("ca")) && makeCa(QStringLiteral("strangerca")) &&
           makeServerCertificate(QStringLiteral("server"), QStringLiteral("ca")) &&
           makeServerCertificate(QStringLiteral("stranger"), QStringLiteral("strangerca"));
}

// "req -x509" makes key and self-signed certificate in one call: "ca" gives ca.key and ca.pem.
bool TestCertificates::makeCa(const QString& name)
{
    return openssl(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kEcKey +
                   QStringList{QStringLiteral("-keyout"), path(name + QStringLiteral(".key")),
                               QStringLiteral("-out"), path(name + QStringLiteral(".pem")),
                               QStringLiteral("-days"), QStringLiteral("2"),
                               QStringLiteral("-subj"), QStringLiteral("/CN=Pindor test ") + name});
}

// Two calls: the first makes the key and a signing request, the second signs the request with the
// CA's key. The extensions are handed to the signing call, because that is where they enter the
// certificate.
bool TestCertificates::makeServerCertificate(const QString& name, const QString& caName)
{
    const QString request = path(name + QStringLiteral(".csr"));
    return openssl(QStringList{QStringLiteral("req")} + kEcKey +
                   QStringList{QStringLiteral("-keyout"), path(name + QStringLiteral(".key")),
                               QStringLiteral("-out"), request, QStringLiteral("-subj"),
                               QStringLiteral("/CN=127.0.0.1")}) &&
           openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                    QStringLiteral("-CA"), path(caName + QStringLiteral(".pem")),
                    QStringLiteral("-CAkey"), path(caName + QStringLiteral(".key")),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                    path(name + QStringLiteral(".pem")), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-extfile"),
                    path(QStringLiteral("server.ext"))});
}

bool TestCertificates::openssl(const QStringList& arguments)
{
    QProcess process;
    // One stream, so the error text below holds whatever openssl printed on either channel.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    const bool done = process.waitForFinished(60000);
    // False also when openssl cannot be started or takes longer than a minute.
    if (done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    // The first argument names the step, "req" or "x509". Both places are filled by one arg()
    // call, so a percent sign in openssl's output is not taken for a placeholder.
    m_error = QStringLiteral("openssl %1: %2")
                  .arg(arguments.first(), QString::fromLocal8Bit(process.readAll()));
    return false;
}

bool TestCertificates::trustCa() const
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(caFile());
    if (certificates.isEmpty())
        return false;
    // Starts from the current default and adds to it. The change holds for the whole process, but
    // only for sockets made afterwards, so call this before any connection.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}
