#include "ListWalker.h"

#include "SessionLogin.h"
#include "persistence/RecordDatabase.h"
#include "persistence/TrialSettings.h"

#include <QDate>
#include <QDebug>

namespace {

QString tip(const QString& text)
{
    return QStringLiteral("<font size=5>%1</font>").arg(text);
}

QString placeOf(const ListWalk::Step& step)
{
    return QStringLiteral("第 %1/%2 个").arg(step.number).arg(step.total);
}

} // namespace

ListWalker::ListWalker(QWebEngineView* view, const SessionLogin* login,
                       const TrialSettings* settings, RecordDatabase* records, QObject* parent)
    : ListWalking(parent), m_reader(view), m_login(login), m_settings(settings),
      m_recorder(*records)
{
    m_timer.setSingleShot(true);
    // The written pacing: a coarse timer may end the pause up to 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ListWalker::slotLook);
}

void ListWalker::visit(const QUrl& list)
{
    ++m_visit;
    m_walk.enter(list);
    m_waited.start();
    m_timer.start(m_settings->fast == 1 ? 0 : kListPauseMs);
}

void ListWalker::stop()
{
    ++m_visit;
    m_timer.stop();
}

void ListWalker::restart()
{
    stop();
    m_walk.restart();
}

void ListWalker::slotLook()
{
    const quint64 visit = m_visit;
    const std::optional<ListPageReader::Reading> reading = m_reader.read();
    if (!still(visit))
        return;
    const bool drawn = reading && (!reading->items.isEmpty() || reading->cells > 0);
    // Fast pacing waits for the page's own drawing, up to the written pause.
    if (!drawn && m_settings->fast == 1 && m_waited.elapsed() < kListPauseMs) {
        m_timer.start(kLookMs);
        return;
    }
    if (!reading) {
        // A page that does not answer says nothing about its category.
        qDebug().noquote() << QStringLiteral("列表页没有回应,进入下一页:") +
                                  m_walk.list().toString();
        emit sigPageDone();
        return;
    }
    if (reading->items.isEmpty() && reading->cells > 0) {
        // Drawn, but not as links that can be read: only the site's own
        // empty page ends a category.
        qDebug().noquote() << QStringLiteral("列表页读不到试用品链接,按网格位置点击:") +
                                  m_walk.list().toString();
        emit sigTip(tip(QStringLiteral("列表页读不到试用品链接, 按网格位置点击")));
        emit sigPageUnreadable();
        return;
    }
    if (!drawn) {
        qDebug().noquote() << QStringLiteral("列表页没有试用品:") + m_walk.list().toString();
        emit sigPageEmpty();
        return;
    }
    m_walk.setItems(reading->items);
    goOn();
}

void ListWalker::goOn()
{
    const QString account = m_login->account();
    const RecordDatabase& records = m_recorder.records();
    const auto appliedBefore = [&account, &records](const QString& url) {
        return records.hasAppliedAnyDay(url, account);
    };
    const TitleFilter filter = TitleFilter::fromSettings(*m_settings);
    for (;;) {
        const std::optional<ListWalk::Step> step = m_walk.takeNext(filter, appliedBefore);
        if (!step) {
            qDebug().noquote() << QStringLiteral("本列表页已完成:") + m_walk.list().toString();
            emit sigPageDone();
            return;
        }
        const QString named = step->item.title + QLatin1Char(' ') + step->item.url;
        if (step->skip == ListWalk::Skip::None) {
            m_place = placeOf(*step);
            qDebug().noquote() << placeOf(*step) + QStringLiteral(" 打开:") + named;
            emit sigTip(tip(placeOf(*step) + QLatin1Char(' ') + step->item.title.toHtmlEscaped()));
            const quint64 visit = m_visit;
            const auto target = m_reader.locate(step->item.url);
            if (!still(visit))
                return;
            if (target)
                emit sigOpenAt(target->screen, target->global, target->scrolled);
            else
                emit sigOpenCell(step->index);
            return;
        }
        const QString why = step->skip == ListWalk::Skip::AppliedBefore
                                ? QStringLiteral("已申请过，跳过")
                                : QStringLiteral("不符合过滤条件，跳过");
        qDebug().noquote() << placeOf(*step) + QLatin1Char(' ') + why + QLatin1Char(':') + named;
        // Items the filter keeps closed are not recorded: there are too many.
        if (step->skip == ListWalk::Skip::AppliedBefore)
            m_recorder.saveSkipped(step->item.title, step->item.url, account,
                                   RecordDatabase::dateText(QDate::currentDate()));
        emit sigTip(tip(placeOf(*step) + QLatin1Char(' ') + why));
    }
}
