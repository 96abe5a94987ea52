#include "ApplyLedger.h"

bool ApplyLedger::send(const ApplyRequest& request)
{
    if (isOut())
        return false;
    m_wanted = request;
    m_wantedSerial = ++m_sent;
    return true;
}

std::optional<ApplyRequest> ApplyLedger::answer()
{
    // A verdict nobody asked for (none owed) must not eat a later one.
    if (m_answered == m_sent)
        return std::nullopt;
    ++m_answered;
    if (!m_wanted || m_wantedSerial != m_answered)
        return std::nullopt;
    std::optional<ApplyRequest> answered = std::move(m_wanted);
    m_wanted.reset();
    return answered;
}
