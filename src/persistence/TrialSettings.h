// The settings of cxauto.xdv that the trial sessions read, as one value.
// ConfigStore keeps its own one current with every load and every write of
// these keys; a session holds a pointer to it and so reads what was saved
// last. A default value is what the process holds before any load.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

struct TrialSettings
{
    // main/lurl: the login page, the sessions' first page.
    QString loginUrl;
    // main/shouurl: the list the manual session shows after the login.
    QString manualListUrl;
    // main/mourl: a category's list page, with %speid% and %pageid% to fill in.
    QString categoryUrlTemplate;
    // deid/id0, 1, ...: the categories chosen for the automatic walk ("name&id" or an id).
    QStringList chosenCategories;

    // main/daylimit: successes a day after which an account takes no more.
    int dayLimit = 20;
    // main/runminutes: how long a run that needs nobody may take.
    int runMinutes = 120;

    // main/autologin 1: the saved login main/lguser, main/lgpasswd is sent
    // by itself. The password is the plain one, for this run only.
    int autoLogin = 0;
    QString user;
    QString password;

    // main/includewords, main/excludewords: the keyword filter on item titles.
    QString includeWords;
    QString excludeWords;
    // main/itemprefixes: an item link must start with one of these.
    QStringList itemPrefixes;

    // postion…/zhi_x, zhi_y, zhi_w, zhi_h: the list page's first cell; its
    // size is the step to the next column and row.
    QRect listGrid;
    // main/locate 1: the walk reads the list page and opens its items by their links.
    int locate = 0;
    // main/fast 1: the list walk reads the page as soon as its items are drawn.
    int fast = 0;
    // main/waitwin: seconds the clicker waits for the window; pages get five times as long.
    int waitWin = 6;
};

bool operator==(const TrialSettings& a, const TrialSettings& b);
bool operator!=(const TrialSettings& a, const TrialSettings& b);
