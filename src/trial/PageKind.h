// What a trial centre page is, told by the markers it carries. The tabs and
// the site check act on the kind; the markers themselves stay in
// TrialMarkers.
#pragma once

#include <QString>

class PageKind
{
public:
    // In the order they are told apart: a page carrying the markers of
    // several kinds is the first of them.
    enum Kind {
        // The account page a login leads to.
        Account,
        // A category's list of trials.
        List,
        // The member task page the site shows in place of a page asked for.
        Task,
        // An item this account has applied for already.
        Applied,
        // An item whose trial has ended: winners published or under review.
        Closed,
        // An item open for application.
        Application,
        Other,
    };

    static Kind of(const QString& html);
};
