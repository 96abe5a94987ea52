// Pairs the clicker's verdicts with the requests they answer. The clicker
// answers every request once and in order, so the n-th verdict belongs to the
// n-th request. A tab has at most one request out; a verdict for a request it
// gave up on, or one that comes with nothing out, answers nothing.
#pragma once

#include "ApplyRequest.h"

#include <QtGlobal>

#include <optional>

class ApplyLedger
{
public:
    // A request is out and the tab still waits for its verdict.
    bool isOut() const { return m_wanted.has_value(); }
    // False, and nothing noted, while a request is out.
    bool send(const ApplyRequest& request);
    // The tab stops waiting; the verdict still owed is dropped when it comes.
    void abandon() { m_wanted.reset(); }
    // Takes one verdict: the request it answers, if the tab still waits for it.
    std::optional<ApplyRequest> answer();

private:
    quint64 m_sent = 0;
    quint64 m_answered = 0;
    quint64 m_wantedSerial = 0;
    std::optional<ApplyRequest> m_wanted;
};
