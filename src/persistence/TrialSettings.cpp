#include "persistence/TrialSettings.h"

bool operator==(const TrialSettings& a, const TrialSettings& b)
{
    return a.loginUrl == b.loginUrl && a.manualListUrl == b.manualListUrl &&
           a.categoryUrlTemplate == b.categoryUrlTemplate &&
           a.chosenCategories == b.chosenCategories && a.dayLimit == b.dayLimit &&
           a.runMinutes == b.runMinutes && a.autoLogin == b.autoLogin && a.user == b.user &&
           a.password == b.password && a.includeWords == b.includeWords &&
           a.excludeWords == b.excludeWords && a.itemPrefixes == b.itemPrefixes &&
           a.listGrid == b.listGrid && a.locate == b.locate && a.fast == b.fast &&
           a.waitWin == b.waitWin;
}

bool operator!=(const TrialSettings& a, const TrialSettings& b)
{
    return !(a == b);
}
