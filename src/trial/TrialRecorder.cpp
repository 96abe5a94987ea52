#include "TrialRecorder.h"

#include "persistence/RecordDatabase.h"
#include "trial/MarkedText.h"
#include "trial/TrialMarkers.h"

#include <QDate>
#include <QDebug>
#include <QUrl>

ApplyRequest TrialRecorder::requestFor(const QString& title, const QUrl& url,
                                       const QString& account)
{
    return {title, url.toString(), account, RecordDatabase::dateText(QDate::currentDate())};
}

void TrialRecorder::saveRecord(const ApplyRequest& request, bool applied)
{
    saveUserRecord(request.title, request.url, request.account, request.day, applied ? 1 : 0);
}

void TrialRecorder::saveUserRecord(const QString& title, const QString& url, const QString& account,
                                   const QString& day, int outcome)
{
    if (account.isEmpty() || title.isEmpty() || url.isEmpty()) {
        qDebug("user||url||title empty");
        return;
    }
    m_records.addUserRecord(title, url, account, day,
                            outcome == 1 ? RecordDatabase::AppliedState
                                         : RecordDatabase::FailedState);
}

void TrialRecorder::saveSkipped(const QString& title, const QString& url, const QString& account,
                                const QString& day)
{
    if (account.isEmpty() || title.isEmpty() || url.isEmpty())
        return;
    m_records.addSkippedRecord(title, url, account, day);
}

void TrialRecorder::addDaySuccess()
{
    m_records.addDaySuccess();
}

void TrialRecorder::saveUnanswered(const QString& itemLink, const QString& pageHtml,
                                   const QString& address, const QString& account)
{
    m_records.addUnansweredItem(itemLink);
    bool titled = false;
    const QString title =
        MarkedText::between(&titled, TrialMarkers::TitleStart, TrialMarkers::TitleEnd, pageHtml);
    saveSkipped(title, address, account, RecordDatabase::dateText(QDate::currentDate()));
}
