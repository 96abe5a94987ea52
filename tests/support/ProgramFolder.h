// The built program in a temporary program folder of its own, with its own
// data and runtime folders and the debug log switched on, for tests that run
// the program as a process.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

class QObject;
class QProcess;

class ProgramFolder
{
public:
    // The program folder's cxauto.xdv is the delivered one, with its login
    // and list addresses on a closed loopback port (see pointConfigAtClosedPort).
    ProgramFolder();

    // Points main/lurl, main/shouurl and main/mourl of an INI file at a
    // loopback port that nothing listens on: a test that starts the window
    // without the practice centre loads nothing from outside the machine.
    static void pointConfigAtClosedPort(const QString& iniFile);

    QString path(const QString& name) const;
    QString configPath() const;
    QString dataFolder() const;
    // The per-user data folder the program makes inside the data folder.
    QString programDataFolder() const;
    QString databasePath() const;

    void set(const QString& key, const QVariant& value) const;
    // A password as the program stores it, sealed with this data folder's key.
    void setSecret(const QString& key, const QString& secret) const;
    // The program logs in by itself as `user` with the saved `password`.
    void setAutoLogin(const QString& user, const QString& password) const;
    // An empty marker file beside the program ("debug", "dbgview").
    void addMarker(const QString& name) const;

    // The program then trusts only the certificates in `folder` (hashed as
    // `openssl rehash` names them): it runs in a mount namespace of its own
    // where that folder lies over the system's certificate folder.
    void trustOnlyCertificates(const QString& folder) { m_certificates = folder; }
    // Standard error goes into a file outside both folders instead of the
    // test's own output.
    void captureErrorOutput() { m_captureErrors = true; }
    QString errorOutput() const;

    // The program then shows on that X server instead of the test's own.
    void setDisplay(const QString& display) { m_display = display; }
    // One more variable of the program's environment (QT_SCALE_FACTOR, say).
    void setEnvironment(const QString& name, const QString& value) { m_extraEnv[name] = value; }

    QProcess* start(QObject* owner, const QStringList& arguments = {}) const;

    // The daily debug logs, joined.
    QString log() const;
    // Every file under the program folder and the data folder.
    QStringList allFiles() const;

private:
    QString errorFile() const;

    QTemporaryDir m_program;
    QTemporaryDir m_data;
    QTemporaryDir m_runtime;
    QTemporaryDir m_outside;
    QString m_certificates;
    QString m_display;
    QMap<QString, QString> m_extraEnv;
    bool m_captureErrors = false;
};
