#include "app/Globals.h"

int G_SCREENWIDTH = 0;
int G_SCREENHEIGHT = 0;
QString G_EXENAME;
const QString G_CONFIGFILE = QStringLiteral("cxauto.xdv");
const QString G_DBFILE = QStringLiteral("mlauicens.dll");
const QString G_SOURCELIB = QStringLiteral("gsourc.dll");
const QString G_ANSWERFILE = QStringLiteral("geans.xde");
const QString G_ERRTABLE = QStringLiteral("tberrans");
ConfigStore* G_CONFIG = nullptr;
QString G_LOGFILE;
QString G_WINDOWTITLE;
QRandomGenerator G_RANDOM;
