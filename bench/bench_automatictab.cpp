// The automatic tab's pace on the local trial centre, with the real clicker
// and pointer in the written pacing: one whole cycle (a list page loaded to
// the click on the list page after the next item's application) and the time
// from a list page's load to its click request beyond the 2 s pause.
// Needs a real X screen with a window manager (as scripts/test starts), plus
// QTWEBENGINE_DISABLE_SANDBOX=1 and QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu:
// build/bench/bench_automatictab
#include "ClickerThread.h"
#include "SitePages.h"
#include "SiteSession.h"
#include "TabHost.h"
#include "TrialSite.h"
#include "app/Globals.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "trial/AutomaticTrialTab.h"
#include "trial/SessionLogin.h"
#include "trial/TrialView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Cycles measured: the group's first page holds six open items.
constexpr int kCycles = 5;
constexpr int kWaitMs = 180000;

// When each list page was reported loaded and when its click was asked for,
// in milliseconds since the run began.
struct Walk
{
    QList<qint64> listLoads;
    QList<qint64> clicks;
};

Walk g_walk;

void discardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

void BM_AutomaticCycle(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        state.SetIterationTime((g_walk.clicks.at(i + 1) - g_walk.listLoads.at(i)) / 1e3);
        ++i;
    }
}
BENCHMARK(BM_AutomaticCycle)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kCycles - 1);

void BM_ListLoadToClickBeyondPause(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        const qint64 ms =
            g_walk.clicks.at(i) - g_walk.listLoads.at(i) - AutomaticTrialTab::kListPauseMs;
        state.SetIterationTime(ms / 1e3);
        ++i;
    }
}
BENCHMARK(BM_ListLoadToClickBeyondPause)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kCycles);

bool walk(TrialSite& site)
{
    QTemporaryDir folder;
    RecordDatabase records;
    if (!records.open(folder.filePath("data"), folder.path()))
        return false;
    G_WINDOWTITLE = QStringLiteral("Pindor automatic bench");
    TrialSettings settings =
        SiteSession::autoLogin(site, QStringLiteral("bench"), QStringLiteral("bench"));
    G_MAIN_WAITWIN = settings.waitWin = 6;
    G_MAIN_SHENDIFF = 1000;
    settings.chosenCategories = QStringList{QStringLiteral("运动户外&50013886")};

    ClickerThread clickerThread;
    SessionLogin login(&settings);
    TabHost host(G_WINDOWTITLE);
    auto* tab = new AutomaticTrialTab(&login, &settings, nullptr, &records, &host);
    host.addTab(tab, QStringLiteral("随机自动试用"));
    clickerThread.serve(tab);
    if (!host.showAndWait())
        return false;
    QTest::qWait(1000);

    TrialView* view = tab->view();
    ClickerThread::aimAtSiteButtons(view);
    const QPoint firstCell = view->mapToGlobal(SitePages::FirstCellCentre);
    settings.listGrid =
        QRect(firstCell.x(), firstCell.y(), SitePages::CellWidth, SitePages::CellHeight);
    // As a confirmed settings dialog: the walk starts at these cells.
    tab->slotSettingsChanged();

    QElapsedTimer sinceStart;
    sinceStart.start();
    QEventLoop loop;
    QObject::connect(view, &TrialView::pageLoadFinished, &loop, [&] {
        if (view->url().fragment().contains(QStringLiteral("o_cat_id=")))
            g_walk.listLoads << sinceStart.elapsed();
    });
    QObject::connect(tab, &AutomaticTrialTab::sigClickPosition, &loop, [&] {
        g_walk.clicks << sinceStart.elapsed();
        if (g_walk.clicks.size() > kCycles)
            loop.quit();
    });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    tab->slotCategoriesChosen();
    loop.exec();
    return g_walk.clicks.size() > kCycles && g_walk.listLoads.size() >= kCycles;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qInstallMessageHandler(discardMessage);
    TrialSite site;
    if (!site.start() || !walk(site)) {
        fprintf(stderr, "the walk did not get through %d list pages\n", kCycles);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
