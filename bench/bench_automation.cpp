// The clicker's costs on a real X screen (1280x800 Xvfb with a window manager):
// one measurement of the watched rectangle beside ImageMagick's import of the
// same area, and what a successful apply sequence costs beyond its pauses.
// Run by hand: DISPLAY=:N build/bench/bench_automation
#include "TargetWindow.h"
#include "TestSupport.h"
#include "app/Globals.h"
#include "app/Startup.h"
#include "automation/Clicker.h"
#include "persistence/ConfigValues.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

constexpr int kSequenceLimitMs = 120000;

void discardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// The sequence runs on a worker thread while this one keeps the window painting.
bool runSequence(Clicker& clicker)
{
    bool ok = false;
    TestSupport::runInWorker([&] { ok = clicker.applySequence(); }, kSequenceLimitMs);
    return ok;
}

void BM_CaptureSize(benchmark::State& state)
{
    Clicker clicker;
    for (auto _ : state) {
        benchmark::DoNotOptimize(clicker.captureSize(Clicker::kWatchLeft, Clicker::kWatchTop,
                                                     Clicker::kWatchWidth, Clicker::kWatchHeight,
                                                     "benchsize"));
    }
}
BENCHMARK(BM_CaptureSize)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same without the file, to tell the write's share.
void BM_CaptureSizeNoFile(benchmark::State& state)
{
    Clicker clicker;
    for (auto _ : state) {
        benchmark::DoNotOptimize(clicker.captureSize(Clicker::kWatchLeft, Clicker::kWatchTop,
                                                     Clicker::kWatchWidth, Clicker::kWatchHeight,
                                                     QString()));
    }
}
BENCHMARK(BM_CaptureSizeNoFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportSameArea(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess import;
        import.start("import", {"-window", "root", "-crop", "1300x845+0+0", "png:-"});
        import.waitForFinished();
        benchmark::DoNotOptimize(import.readAllStandardOutput().size());
    }
}
BENCHMARK(BM_ImportSameArea)->Unit(benchmark::kMillisecond)->UseRealTime();

// A fresh target in front: the submit target changes its panel only once.
std::unique_ptr<TargetWindow> showTarget()
{
    auto window = std::make_unique<TargetWindow>(G_WINDOWTITLE);
    window->setGeometry(0, 0, 1280, 800);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    QTest::qWait(300);
    G_POSITION_MAIN_X = window->applyCentre().x();
    G_POSITION_MAIN_Y = window->applyCentre().y();
    G_POSITION_TIBTN_X = window->submitCentre().x();
    G_POSITION_TIBTN_Y = window->submitCentre().y();
    G_POSITION_TICLOSE_X = window->closeCentre().x();
    G_POSITION_TICLOSE_Y = window->closeCentre().y();
    return window;
}

// Time of a successful sequence minus the pauses it is told to take.
void BM_ApplySequenceOverhead(benchmark::State& state)
{
    Clicker clicker;
    std::atomic<qint64> slept{0};
    clicker.setSleeper([&slept](int ms) {
        QElapsedTimer timer;
        timer.start();
        QThread::msleep(static_cast<unsigned long>(ms));
        slept += timer.nsecsElapsed();
    });
    for (auto _ : state) {
        const auto window = showTarget();
        if (!window) {
            state.SkipWithError("the target window never came to the front");
            break;
        }
        slept = 0;
        QElapsedTimer timer;
        timer.start();
        if (!runSequence(clicker)) {
            state.SkipWithError("the sequence failed");
            break;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed() - slept) / 1e9);
    }
}
BENCHMARK(BM_ApplySequenceOverhead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (!qEnvironmentVariableIsSet("PINDOR_BENCH_VERBOSE"))
        qInstallMessageHandler(discardMessage);
    G_EXENAME = Startup::exeFileName();
    G_WINDOWTITLE = QStringLiteral("bench target");
    G_MAIN_SHOWCURSOR = 1;
    G_MAIN_SHENDIFF = 1000;
    G_MAIN_WAITWIN = 6;
    QDir(QCoreApplication::applicationDirPath()).mkpath("image");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
