// The automatic tab's pace on the local trial centre, with the real clicker
// and pointer in the written pacing: one whole cycle (a list page loaded to
// the click on the list page after the next item's application) and the time
// from a list page's load to its click request beyond the 2 s pause.
// Needs a real X screen with a window manager (as scripts/test starts), plus
// QTWEBENGINE_DISABLE_SANDBOX=1 and QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu:
// build/bench/bench_automatictab
#include "SitePages.h"
#include "TrialSite.h"
#include "app/Globals.h"
#include "automation/CMouseMove.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "trial/CTrialView.h"
#include "trial/CZhiSWdg.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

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
        const qint64 ms = g_walk.clicks.at(i) - g_walk.listLoads.at(i) - CZhiSWdg::kListPauseMs;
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
    RecordDatabase::initDatabase(folder.filePath("data"), folder.path());
    G_EXENAME = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    G_WINDOWTITLE = QStringLiteral("Pindor automatic bench");
    G_MAIN_LURL = site.loginUrl();
    G_MAIN_MOURL = site.listTemplateUrl();
    G_MAIN_ITEMPREFIXES = site.itemPagePrefixes();
    G_MAIN_AUTOLOGIN = 1;
    G_MAIN_LGUSER = QStringLiteral("bench");
    G_MAIN_LGPASSWD = QStringLiteral("bench");
    G_MAIN_SHOWCURSOR = 1;
    G_MAIN_WAITWIN = 6;
    G_MAIN_SHENDIFF = 1000;
    G_DEIDLIST = QStringList{QStringLiteral("运动户外&50013886")};

    QThread clickerThread;
    auto* clicker = new CMouseMove;
    clicker->moveToThread(&clickerThread);
    QObject::connect(&clickerThread, &QThread::finished, clicker, &QObject::deleteLater);
    clickerThread.start();

    QWidget host;
    host.setWindowTitle(G_WINDOWTITLE);
    auto* tabs = new QTabWidget(&host);
    auto* tab = new CZhiSWdg(&host);
    tab->setMainWindow(&host, G_WINDOWTITLE);
    tabs->addTab(tab, QStringLiteral("随机自动试用"));
    (new QVBoxLayout(&host))->addWidget(tabs);
    QObject::connect(tab, &CZhiSWdg::sigClickPostion, clicker, &CMouseMove::slotClickPostion);
    QObject::connect(tab, &CZhiSWdg::sigZhiMoveMess, clicker, &CMouseMove::slotZhiMoveMess);
    QObject::connect(clicker, &CMouseMove::sigZhiShenQFinish, tab, &CZhiSWdg::slotZhiShenQFinish);
    host.setGeometry(0, 0, 1200, 760);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return false;
    QTest::qWait(1000);

    CTrialView* view = tab->view();
    const QPoint apply = view->mapToGlobal(SitePages::ApplyCentre);
    const QPoint submit = view->mapToGlobal(SitePages::SubmitCentre);
    const QPoint close = view->mapToGlobal(SitePages::CloseCentre);
    const QPoint firstCell = view->mapToGlobal(SitePages::FirstCellCentre);
    G_POSTION_MAIN_X = apply.x();
    G_POSTION_MAIN_Y = apply.y();
    G_POSTION_TIBTN_X = submit.x();
    G_POSTION_TIBTN_Y = submit.y();
    G_POSTION_TICLOSE_X = close.x();
    G_POSTION_TICLOSE_Y = close.y();
    G_POSTION_ZHI_X = firstCell.x();
    G_POSTION_ZHI_Y = firstCell.y();
    G_POSTION_ZHI_W = SitePages::CellWidth;
    G_POSTION_ZHI_H = SitePages::CellHeight;
    // As a confirmed settings dialog: the walk starts at these cells.
    tab->slotSettingsChanged();

    QElapsedTimer sinceStart;
    sinceStart.start();
    QEventLoop loop;
    QObject::connect(view, &CTrialView::pageLoadFinished, &loop, [&] {
        if (view->url().fragment().contains(QStringLiteral("o_cat_id=")))
            g_walk.listLoads << sinceStart.elapsed();
    });
    QObject::connect(tab, &CZhiSWdg::sigClickPostion, &loop, [&] {
        g_walk.clicks << sinceStart.elapsed();
        if (g_walk.clicks.size() > kCycles)
            loop.quit();
    });
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    tab->slotZhiComm();
    loop.exec();
    clickerThread.quit();
    clickerThread.wait();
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
