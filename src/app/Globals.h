// Values the whole process shares; they live until the process ends.
#pragma once

#include <QRandomGenerator>
#include <QString>

class ConfigStore;

extern int G_SCREENWIDTH;
extern int G_SCREENHEIGHT;
extern QString G_EXENAME;
extern const QString G_CONFIGFILE;
extern const QString G_DBFILE;
extern const QString G_SOURCELIB;
extern const QString G_ANSWERFILE;
extern const QString G_ERRTABLE;
extern ConfigStore* G_CONFIG;
extern QString G_LOGFILE;
extern QString G_WINDOWTITLE;
// Seeded at start; the random category choice draws from it.
extern QRandomGenerator G_RANDOM;
