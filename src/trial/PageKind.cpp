#include "PageKind.h"

#include "TrialMarkers.h"

using namespace TrialMarkers;

PageKind::Kind PageKind::of(const QString& html)
{
    if (html.contains(LoggedIn))
        return Account;
    if (html.contains(ListRunning) && html.contains(ListUpcoming) && html.contains(ListReports))
        return List;
    if (html.contains(TaskPageLink) && html.contains(TaskPageRank))
        return Task;
    // A closed item still shows its details, the application page's marker
    // among them.
    if (html.contains(AlreadyApplied))
        return Applied;
    if (html.contains(WinnersPublished) || html.contains(UnderReview))
        return Closed;
    if (html.contains(ManualApplicationPage) || html.contains(AutoApplicationPage))
        return Application;
    return Other;
}
