#include "persistence/ConfigValues.h"

int G_SHOW_SHOWZHI = 0;
QString G_SHOW_QQ;
QString G_SHOW_URL;
QString G_SHOW_TITLE;
int G_SHOW_SHOWDAILI = 0;
std::atomic<int> G_MAIN_WAITWIN{6};
std::atomic<int> G_MAIN_SHOWCURSOR{0};
std::atomic<int> G_MAIN_LOCATE{0};
std::atomic<int> G_MAIN_FAST{0};

int G_POSITION_WIDTH = 0;
int G_POSITION_HEIGHT = 0;
std::atomic<int> G_POSITION_MAIN_X{0};
std::atomic<int> G_POSITION_MAIN_Y{0};
std::atomic<int> G_POSITION_TIBTN_X{0};
std::atomic<int> G_POSITION_TIBTN_Y{0};
std::atomic<int> G_POSITION_TICLOSE_X{0};
std::atomic<int> G_POSITION_TICLOSE_Y{0};
std::atomic<int> G_POSITION_LIST_X{0};
std::atomic<int> G_POSITION_LIST_Y{0};
std::atomic<int> G_POSITION_LIST_W{0};
std::atomic<int> G_POSITION_LIST_H{0};

QString G_MAIL_ADDRESS;
QString G_MAIL_PASSWD;
int G_MAIL_SAVE = 1;
int G_MAIL_CLICKNUM = 0;
// Starts as a null date, so isValid() is false until a day is assigned.
QDate G_MAIL_CLICKDATE;
int G_MAIL_SUMMARY = 0;
QString G_MAIL_FEEDBACK;
QString G_MAIL_DOMAIN163;
QString G_MAIL_HOST163;
QString G_MAIL_DOMAINQQ;
QString G_MAIL_HOSTQQ;
QString G_MAIL_DOMAIN126;
QString G_MAIL_HOST126;
int G_MAIL_SMTPPORT = 465;
QString G_MAIL_HELPURL;
QString G_MAIL_HOMEURL;
std::atomic<int> G_MAIN_SHENDIFF{1000};
int G_MAIN_AUTOLOGIN = 0;
QString G_MAIN_LGUSER;
QString G_MAIN_LGPASSWD;
QString G_MAIN_SHOUURL;
QString G_MAIN_LURL;
QString G_MAIN_MOURL;
int G_MAIN_DAYLIMIT = 20;
int G_MAIN_RUNMINUTES = 120;
int G_MAIN_RENEW = 0;
QStringList G_MAIN_ITEMPREFIXES;
QString G_MAIN_INCLUDEWORDS;
QString G_MAIN_EXCLUDEWORDS;

QStringList G_SPECIESLIST;
QStringList G_DEIDLIST;
