// The manual tab's pace on the local trial centre: from an application page's
// load to the answer button lit (answer from the item page's text), and one
// whole application (load to the clicker's verdict) in the written and the
// fast pacing (main/fast), with configured or located buttons (main/locate).
// The counters split each application into load-to-answer and answer-to-verdict.
// Needs a real X screen with a window manager (as scripts/test starts), plus
// QTWEBENGINE_DISABLE_SANDBOX=1 and QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu:
// build/bench/bench_manualtab
// With PINDOR_BENCH_TRACE=1 every debug line of the program goes to standard
// error with the milliseconds since the last load report, for a breakdown.
#include "ClickerThread.h"
#include "PageShape.h"
#include "SiteCatalogue.h"
#include "SitePages.h"
#include "TabHost.h"
#include "TrialSite.h"
#include "app/Globals.h"
#include "automation/Clicker.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "persistence/TrialSettings.h"
#include "trial/ManualTrialTab.h"
#include "trial/PageButtonLocator.h"
#include "trial/SessionLogin.h"
#include "trial/TrialView.h"

#include <benchmark/benchmark.h>

#include <utility>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

namespace {

constexpr int kWaitMs = 60000;

struct Bench
{
    TrialSite site;
    QTemporaryDir folder;
    RecordDatabase records;
    ClickerThread clickerThread;
    Clicker* clicker = clickerThread.clicker();
    TrialSettings settings;
    SessionLogin login{&settings};
    TabHost host{QStringLiteral("Pindor bench")};
    ManualTrialTab* tab = nullptr;
};

Bench* g_bench = nullptr;
QElapsedTimer g_sinceLoadReport;

void discardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

void traceMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    fprintf(stderr, "%8.2f ms  %s\n", g_sinceLoadReport.nsecsElapsed() / 1e6,
            qPrintable(message.left(100)));
}

// Stops a wait at the moment the answer button lights with `answer`.
class ButtonWatch : public QObject
{
public:
    ButtonWatch(ManualTrialTab* tab, QString answer, QEventLoop* loop)
        : m_tab(tab), m_answer(std::move(answer)), m_loop(loop)
    {
        tab->answerButton()->installEventFilter(this);
    }
    ~ButtonWatch() override { m_tab->answerButton()->removeEventFilter(this); }
    bool lit() const { return m_lit; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange && !m_lit &&
            m_tab->answerButton()->isEnabled() && m_tab->answer() == m_answer) {
            m_lit = true;
            qDebug("(bench) answer button lit");
            m_loop->quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ManualTrialTab* m_tab;
    QString m_answer;
    QEventLoop* m_loop;
    bool m_lit = false;
};

// Loads item `itemId` and returns once the answer button is lit with this
// item's answer; the wait is an ordinary event loop, as the program's own,
// so that no polling sleep adds to what is measured. `sinceStart` runs from
// the load's start; `*untilLit` gets the nanoseconds from the engine's
// report that the page has loaded to the button lighting.
bool openItem(int itemId, QElapsedTimer& sinceStart, qint64* untilLit = nullptr)
{
    ManualTrialTab* tab = g_bench->tab;
    QEventLoop loop;
    ButtonWatch watch(tab, SiteCatalogue::item(itemId)->answer, &loop);
    QElapsedTimer sinceLoaded;
    const auto loaded =
        QObject::connect(tab->view()->page(), &QWebEnginePage::loadFinished, [&sinceLoaded] {
            g_sinceLoadReport.start();
            sinceLoaded.start();
        });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    sinceStart.start();
    tab->view()->load(g_bench->site.applicationUrl(itemId));
    if (!watch.lit())
        loop.exec();
    if (untilLit && sinceLoaded.isValid())
        *untilLit = sinceLoaded.nsecsElapsed();
    QObject::disconnect(loaded);
    return watch.lit();
}

void BM_LoadToAnswerButton(benchmark::State& state)
{
    int item = 1;
    for (auto _ : state) {
        QElapsedTimer sinceStart;
        qint64 untilLit = 0;
        // Two items in turn, so every run waits for a new answer.
        item = item == 1 ? 2 : 1;
        if (!openItem(item, sinceStart, &untilLit)) {
            state.SkipWithError("the answer button never lit");
            return;
        }
        state.SetIterationTime(untilLit / 1e9);
    }
}
BENCHMARK(BM_LoadToAnswerButton)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Every run applies for a fresh item, since an account applies once per item.
// Arguments: main/fast, main/locate.
void BM_WholeApplication(benchmark::State& state)
{
    G_MAIN_FAST = int(state.range(0));
    G_MAIN_LOCATE = int(state.range(1));
    g_bench->site.clearRecords();
    // Item 7 is left out: the tab finds no answer for it at present.
    const int items[] = {2, 3, 4, 5, 6, 8, 12, 18};
    int next = 0;
    double engineSeconds = 0;
    double loadSeconds = 0;
    double applySeconds = 0;
    for (auto _ : state) {
        QElapsedTimer sinceLoad;
        qint64 loadedToLit = 0;
        QSignalSpy verdicts(g_bench->clicker, &Clicker::sigApplyFinished);
        if (!openItem(items[next++ % std::size(items)], sinceLoad, &loadedToLit)) {
            state.SkipWithError("the answer button never lit");
            return;
        }
        const qint64 lit = sinceLoad.nsecsElapsed();
        engineSeconds += (lit - loadedToLit) / 1e9;
        g_bench->tab->slotAnswerButton();
        if (!verdicts.wait(kWaitMs) || !verdicts.first().at(1).toBool()) {
            state.SkipWithError("the application failed");
            return;
        }
        const qint64 verdict = sinceLoad.nsecsElapsed();
        loadSeconds += lit / 1e9;
        applySeconds += (verdict - lit) / 1e9;
        state.SetIterationTime(verdict / 1e9);
    }
    state.counters["engine_load_ms"] =
        benchmark::Counter(engineSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["load_to_answer_ms"] =
        benchmark::Counter(loadSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["answer_to_verdict_ms"] =
        benchmark::Counter(applySeconds * 1000, benchmark::Counter::kAvgIterations);
    G_MAIN_FAST = 0;
    G_MAIN_LOCATE = 0;
}
BENCHMARK(BM_WholeApplication)
    ->ArgNames({"fast", "locate"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// From F2 on a shown application page with its answer found to the verdict
// recorded, on each shape of the practice centre's table (the argument is
// the row), at the fast pace with the buttons found on the page.
void BM_F2ToRecord(benchmark::State& state)
{
    const PageShape shape = PageShape::table().at(int(state.range(0)));
    state.SetLabel(shape.name().toStdString());
    G_MAIN_FAST = 1;
    G_MAIN_LOCATE = 1;
    for (auto _ : state) {
        g_bench->site.clearRecords();
        QElapsedTimer sinceLoad;
        QEventLoop loop;
        ButtonWatch watch(g_bench->tab, SiteCatalogue::item(2)->answer, &loop);
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        g_bench->tab->view()->load(g_bench->site.applicationUrl(2, shape));
        if (!watch.lit())
            loop.exec();
        if (!watch.lit()) {
            state.SkipWithError("the answer button never lit");
            return;
        }
        // As a user would: the page has been read before the key is pressed.
        QTest::qWait(1500);
        QSignalSpy verdicts(g_bench->clicker, &Clicker::sigApplyFinished);
        QElapsedTimer sinceF2;
        sinceF2.start();
        g_bench->tab->slotAnswerButton();
        // The tab records the verdict before the spy, queued after it, hears it.
        if (!verdicts.wait(kWaitMs) || !verdicts.first().at(1).toBool()) {
            state.SkipWithError("the application failed");
            return;
        }
        state.SetIterationTime(sinceF2.nsecsElapsed() / 1e9);
    }
    G_MAIN_FAST = 0;
    G_MAIN_LOCATE = 0;
}
BENCHMARK(BM_F2ToRecord)
    ->ArgName("shape")
    ->DenseRange(0, int(PageShape::table().size()) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

bool setUp(Bench& bench)
{
    if (!bench.site.start())
        return false;
    if (!bench.records.open(bench.folder.filePath("data"), bench.folder.path()))
        return false;
    G_EXENAME = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    G_WINDOWTITLE = QStringLiteral("Pindor bench");
    bench.settings.loginUrl = bench.site.applicationUrl(1).toString();
    bench.settings.itemPrefixes = bench.site.itemPagePrefixes();
    G_MAIN_SHOWCURSOR = 1;
    G_MAIN_WAITWIN = bench.settings.waitWin = 6;
    G_MAIN_SHENDIFF = 1000;

    bench.tab = new ManualTrialTab(&bench.login, &bench.settings, &bench.records, &bench.host);
    bench.host.addTab(bench.tab, QStringLiteral("手动试用"));
    bench.clickerThread.serve(bench.tab);
    bench.clicker->setLocator(Clicker::Request::Manual,
                              std::make_shared<PageButtonLocator>(bench.tab->view()));
    if (!bench.host.showAndWait())
        return false;
    QTest::qWait(2000);
    ClickerThread::aimAtSiteButtons(bench.tab->view());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    g_sinceLoadReport.start();
    qInstallMessageHandler(qEnvironmentVariableIsSet("PINDOR_BENCH_TRACE") ? traceMessage
                                                                           : discardMessage);
    Bench bench;
    if (!setUp(bench))
        return 1;
    g_bench = &bench;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
