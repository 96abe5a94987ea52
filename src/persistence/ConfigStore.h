// The configuration store: checks at start that cxauto.xdv is in the program
// folder, loads every key into the process-wide values of ConfigValues.h and
// offers the small operations with which other parts write keys back. It
// also keeps the settings the trial sessions read as one value of its own.
#pragma once

#include "app/ProgramFolders.h"
#include "persistence/TrialSettings.h"

#include <QCoreApplication>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSettings;

class ConfigStore : public QObject
{
    Q_OBJECT

public:
    // A missing file is no error here: isPresent() says so, and the program
    // window ends the run with its notice.
    explicit ConfigStore(QObject* parent = nullptr,
                         const QString& programFolder = ProgramFolders::current().configFolder());
    ~ConfigStore() override;

    QString configFile() const { return m_file; }
    // False when the program folder holds no such file (a folder in its place counts as none).
    bool isPresent() const;
    // The configuration file in a program folder.
    static QString fileIn(const QString& programFolder);
    // The loaded store's file, else the running program's one.
    static QString currentFile();

    void loadConfig();
    void loadPositions();

    // The sessions' settings as the last load or write left them; the
    // reference stays valid, and current, while the store lives.
    const TrialSettings& trialSettings() const { return m_trialSettings; }

    // Fixes the desktop size that loadPositions uses; 0, 0 goes back to
    // asking the primary screen on every load.
    void setScreenSize(int width, int height);

    // "postion" + width + height of the last load, and a key inside it.
    static QString positionGroup();
    static QString positionKey(const QString& name);

    // The one way a key is written: its stored form into the store's file
    // and its value into the process-wide copy (ConfigValues.h), together;
    // the store's trialSettings() follow. `stored` is the file's form where
    // it differs from the value (Base64, a date as text).
    template <typename Memory, typename Value>
    static void store(const QString& key, Memory& memory, const Value& value,
                      const QVariant& stored)
    {
        memory = value;
        writeValue(currentFile(), key, stored);
        followWrite();
    }
    template <typename Memory, typename Value>
    static void store(const QString& key, Memory& memory, const Value& value)
    {
        store(key, memory, value, QVariant::fromValue(value));
    }
    // A saved password: `memory` gets `plain` for this run, the file the
    // sealed form of `typed`. False when it could not be sealed: the file
    // then keeps what it had.
    static bool storePassword(const QString& key, QString& memory, const QString& plain,
                              const QString& typed);
    // A numbered list (`prefix` "deid/id": deid/id0, deid/id1, ...): the
    // group's old entries go and `values` take their place.
    static void storeList(const QString& prefix, QStringList& memory, const QStringList& values);

    // The settings dialog was confirmed; listeners take the new values.
    void announceSettingsChanged();

    static void writeValue(const QString& file, const QString& key, const QVariant& value);
    static void removeGroup(const QString& file, const QString& group);
    static void readList(QStringList& list, const QString& file, const QString& prefix);

    static QString encodeBase64Text(const QString& text);
    // Lenient: characters outside the Base64 alphabet are skipped.
    static QString decodeBase64Text(const QString& base64);
    // The stored form of a saved password; empty when there is none to store.
    static QString protectedText(const QString& password);
    // The stored form into `stored`; false when the platform could not seal
    // a password that is there: then nothing may be stored in its place.
    static bool sealPassword(const QString& password, QString* stored);
    // What the user is told then, under the title "提示".
    static const QString PasswordNotSealedText;
    static QString passwordFrom(const QString& stored);

signals:
    // A load with main/renew = 1 wants the catalogue downloaded before it
    // reads the lists: whoever handles this at once (the trial code, which
    // this library cannot link) writes it into the file. Unheard, nothing
    // is fetched.
    void sigCatalogueRenewDue();
    // After a confirmed settings dialog: the automatic walk restarts at the
    // stored start position.
    void sigSettingsChanged();

private:
    QSize screenSize() const;
    static void chooseBuiltInPositions(int width, int height, int& closeX, int& closeY);
    static void loadKeysBeforePositions(const QSettings& settings);
    static void loadKeysAfterPositions(const QSettings& settings);
    static void loadMailServiceKeys(const QSettings& settings);
    void refreshCatalogue();
    // m_trialSettings takes the values in memory.
    void takeTrialSettings();
    // After a write through the store whose file it went to.
    static void followWrite();

    QString m_file;
    QSize m_screenSize;
    TrialSettings m_trialSettings;

    // Built-in apply and submit positions; a listed resolution replaces them
    // for the rest of the run.
    static int s_applyX;
    static int s_applyY;
    static int s_submitX;
    static int s_submitY;
};
