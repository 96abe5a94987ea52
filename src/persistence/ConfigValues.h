// The settings of cxauto.xdv as the whole process sees them, one value per
// key, named after the key. ConfigStore loads them; a writer of a key also sets
// its value here. The ints that the clicker's worker thread reads are atomic.
// The trial sessions read theirs from ConfigStore's TrialSettings instead.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>

extern int G_SHOW_SHOWZHI;
extern QString G_SHOW_QQ;
extern QString G_SHOW_URL;
extern QString G_SHOW_TITLE;
extern int G_SHOW_SHOWDAILI;
extern std::atomic<int> G_MAIN_WAITWIN;
extern std::atomic<int> G_MAIN_SHOWCURSOR;
// 1: the clicker asks the page where its buttons are before each click.
extern std::atomic<int> G_MAIN_LOCATE;
// 1: the change test polls the screen quickly and the fixed pauses shrink.
extern std::atomic<int> G_MAIN_FAST;

// The group "postion" + width + height that the last load chose.
extern int G_POSITION_WIDTH;
extern int G_POSITION_HEIGHT;
extern std::atomic<int> G_POSITION_MAIN_X;
extern std::atomic<int> G_POSITION_MAIN_Y;
extern std::atomic<int> G_POSITION_TIBTN_X;
extern std::atomic<int> G_POSITION_TIBTN_Y;
extern std::atomic<int> G_POSITION_TICLOSE_X;
extern std::atomic<int> G_POSITION_TICLOSE_Y;
extern std::atomic<int> G_POSITION_LIST_X;
extern std::atomic<int> G_POSITION_LIST_Y;
extern std::atomic<int> G_POSITION_LIST_W;
extern std::atomic<int> G_POSITION_LIST_H;

extern QString G_MAIL_ADDRESS;
extern QString G_MAIL_PASSWD;
extern int G_MAIL_SAVE;
extern int G_MAIL_CLICKNUM;
extern QDate G_MAIL_CLICKDATE;
// 1: the end of a run mails its summary to the user's own mailbox.
extern int G_MAIL_SUMMARY;
// Where the mood mail goes and through which server: set by the maker in the
// delivered file, never written by the program.
extern QString G_MAIL_FEEDBACK;
extern QString G_MAIL_DOMAIN163;
extern QString G_MAIL_HOST163;
extern QString G_MAIL_DOMAINQQ;
extern QString G_MAIL_HOSTQQ;
extern QString G_MAIL_DOMAIN126;
extern QString G_MAIL_HOST126;
extern int G_MAIL_SMTPPORT;
extern QString G_MAIL_HELPURL;
extern QString G_MAIL_HOMEURL;
extern std::atomic<int> G_MAIN_SHENDIFF;
extern int G_MAIN_AUTOLOGIN;
extern QString G_MAIN_LGUSER;
extern QString G_MAIN_LGPASSWD;
extern QString G_MAIN_SHOUURL;
extern QString G_MAIN_LURL;
extern QString G_MAIN_MOURL;
extern int G_MAIN_RENEW;
// main/daylimit: successes a day after which an account takes no more
// applications; the automatic tab warns there and a run that needs nobody
// moves on to the next account.
extern int G_MAIN_DAYLIMIT;
// main/runminutes: how long a run that needs nobody may take, over all its accounts.
extern int G_MAIN_RUNMINUTES;

// main/includewords, main/excludewords: words separated by blanks or commas
// that an item's title must hold (one of them), or must not.
extern QString G_MAIN_INCLUDEWORDS;
extern QString G_MAIN_EXCLUDEWORDS;

// main/itemprefixes: an application page's item link must start with one of these.
extern QStringList G_MAIN_ITEMPREFIXES;

// Entries of species/typename0, 1, ... and of deid/id0, 1, ...
extern QStringList G_SPECIESLIST;
extern QStringList G_DEIDLIST;
