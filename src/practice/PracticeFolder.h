// A program folder of its own for trying the program on the practice centre:
// a copy of the program, a configuration that points at the centre and logs
// in with a practice account, and a data folder of its own. Nothing of the
// user's own program folder or data folder is written.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QSettings;
class SiteAddresses;

class PracticeFolder
{
public:
    // root holds "program" (the program folder) and "data" (XDG_DATA_HOME).
    explicit PracticeFolder(const QString& root);

    QString programFolder() const;
    QString dataFolder() const;
    QString configFile() const;

    // Copies the program and its delivered files out of programSource and
    // writes a fresh configuration for the centre at `site`; the data folder
    // and its records are kept, their centre addresses moved to `site`. screen and available
    // describe the desktop the program will cover. False with the reason in *error.
    bool prepare(const QString& programSource, const SiteAddresses& site, const QSize& screen,
                 const QRect& available, QString* error) const;

    // The category entries of the practice centre, in the stored form
    // "group&id^name&id,name&id,".
    static QStringList categoryEntries();
    // Where the manual tab's page starts inside a window that covers the
    // available area; the practice positions are the centre's button
    // positions moved by it.
    static QPoint pageOffset();

private:
    bool copyProgram(const QString& programSource, QString* error) const;
    bool writeConfig(const SiteAddresses& site, const QSize& screen, const QRect& available,
                     QString* error) const;
    void writeLogin(QSettings& settings) const;
    void carryRecords(const SiteAddresses& site) const;
    static void writePositions(QSettings& settings, const QSize& screen, const QPoint& pageOrigin);

    QString m_root;
};
