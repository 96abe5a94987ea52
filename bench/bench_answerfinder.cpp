// How long the answer search takes once an application page has loaded, and
// how the marker search grows with the page.
// Run with QT_QPA_PLATFORM=offscreen, QTWEBENGINE_DISABLE_SANDBOX=1 and
// QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu: build/bench/bench_answerfinder
#include "SiteCatalogue.h"
#include "TrialSite.h"
#include "app/Globals.h"
#include "trial/AnswerFinder.h"
#include "trial/MarkedText.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

namespace {

constexpr int kAnsweredItem = 1;
constexpr int kLoadTimeoutMs = 30000;

TrialSite* g_site = nullptr;
QString g_programFolder;

void discardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// Loads the page and starts `sinceLoad` the moment the load reports finished.
bool loadPage(QWebEnginePage& page, const QUrl& url, QElapsedTimer& sinceLoad)
{
    // A timeout quits the loop with `ok` still false and `sinceLoad` never started, so the caller
    // may read the timer only after a true result.
    QEventLoop loop;
    bool ok = false;
    const auto connection =
        QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool finished) {
            sinceLoad.start();
            ok = finished;
            loop.quit();
        });
    // The loop is the timer's context object, so a timeout still pending when the function returns
    // dies with the loop.
    QTimer::singleShot(kLoadTimeoutMs, &loop, &QEventLoop::quit);
    page.load(url);
    loop.exec();
    QObject::disconnect(connection);
    return ok;
}

QString pageMarkup(QWebEnginePage& page)
{
    QEventLoop loop;
    QString markup;
    // toHtml answers through a callback. If that came before exec(), its quit() would be lost and
    // the loop would wait forever, so the flag decides whether to enter the loop at all.
    bool received = false;
    page.toHtml([&](const QString& html) {
        markup = html;
        received = true;
        loop.quit();
    });
    if (!received)
        loop.exec();
    return markup;
}

void BM_FindAnswerAfterLoad(benchmark::State& state)
{
    QWebEngineProfile profile;
    auto page = std::make_unique<QWebEnginePage>(&profile);
    const AnswerFinder finder(g_site->itemPagePrefixes(), g_programFolder);
    const SiteItem* item = SiteCatalogue::item(kAnsweredItem);
    for (auto _ : state) {
        QElapsedTimer sinceLoad;
        if (!loadPage(*page, g_site->applicationUrl(kAnsweredItem), sinceLoad)) {
            state.SkipWithError("the application page did not load");
            break;
        }
        QString question;
        QString answer;
        const bool found = finder.findAnswer(page.get(), pageMarkup(*page), &question, &answer) ==
                           AnswerFinder::Answered;
        state.SetIterationTime(double(sinceLoad.nsecsElapsed()) / 1e9);
        if (!found || answer != item->answer) {
            state.SkipWithError("no answer from the item page");
            break;
        }
    }
}
BENCHMARK(BM_FindAnswerAfterLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Item-like filler with near misses of every marker, then the plain-form
// question, its link and the attribute line at the very end, so that every
// search runs over the whole page.
QString largePage(qsizetype size)
{
    const QString filler = QStringLiteral(
        "<li class=\"item\"><a href=\"http://127.0.0.1/list.htm\">属性描述</a> 申请问题 <em>"
        "试用商品</em> 颜色分类:&nbsp;红色 <span>说明</span></li>\n");
    // Sized as the download is: in UTF-8 bytes.
    const qsizetype fillerBytes = filler.toUtf8().size();
    QString page;
    // Whole filler lines are added until `size` is reached, so the page overshoots by less than
    // one line, plus the closing markup.
    for (qsizetype bytes = 0; bytes < size; bytes += fillerBytes)
        page += filler;
    page += QStringLiteral("申请问题 : <em>伞面材质</em> <a href=\"") + g_site->baseUrl() +
            QStringLiteral("/item.htm?id=13\" target=\"_blank\">宝贝详情</a>"
                           "<ul><li>伞面材质:碰击布</li></ul>");
    return page;
}

void BM_MarkerSearch(benchmark::State& state)
{
    const QString page = largePage(state.range(0));
    const QStringList prefixes = g_site->itemPagePrefixes();
    for (auto _ : state) {
        bool found = false;
        QString question;
        QString itemLink;
        AnswerFinder::extractQuestion(&found, &question, &itemLink, page, prefixes);
        bool ok = false;
        const QString value = MarkedText::between(
            &ok, QLatin1Char('>') + question + QLatin1Char(':'), QStringLiteral("</li>"), page);
        if (!found || !ok) {
            state.SkipWithError("markers not found");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MarkerSearch)
    ->Arg(1 << 20)
    ->Arg(5 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qInstallMessageHandler(discardMessage);

    TrialSite site;
    if (!site.start())
        return 1;
    g_site = &site;

    QTemporaryDir folder;
    g_programFolder = folder.path();
    if (!QFile::copy(QStringLiteral(PINDOR_DIST_DIR "/geans.xde"), folder.filePath(G_ANSWERFILE)))
        return 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    site.stop();
    return 0;
}
