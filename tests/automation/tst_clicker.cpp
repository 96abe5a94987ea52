// The clicker against a real X server with a window manager: real pointer
// clicks, clicks handed to the window, and the screen-change test.
#include "TargetWindow.h"
#include "TestRunner.h"
#include "TestSupport.h"
#include "app/ForegroundWindow.h"
#include "app/Globals.h"
#include "app/Startup.h"
#include "automation/Clicker.h"
#include "persistence/ConfigValues.h"
#include "platform/Platform.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <memory>

Q_DECLARE_METATYPE(ButtonLocator::Answer)

namespace {

const QString kTitle = QStringLiteral("PindorV5 点击测试");
const QRect kFullScreen(0, 0, 1280, 800);
// Long enough for the window to repaint after a click, short enough to keep
// the tests quick.
constexpr int kPauseMs = 250;
constexpr int kWorkerLimitMs = 120000;

QMutex g_linesMutex;
QStringList g_lines;
QtMessageHandler g_previousHandler = nullptr;

void recordClickerLines(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg && (message.contains(QLatin1String("wait ")) ||
                               message.contains(QLatin1String("pos is error")) ||
                               message.contains(QLatin1String(" changed tiles ")) ||
                               message.contains(QStringLiteral("超时")) ||
                               message.contains(QStringLiteral("使用设置的位置")))) {
        QMutexLocker lock(&g_linesMutex);
        g_lines << message;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// The sequence's own lines, without the written pace's look reports.
QStringList clickerLines()
{
    QMutexLocker lock(&g_linesMutex);
    QStringList lines = g_lines;
    lines.removeIf(
        [](const QString& line) { return line.contains(QLatin1String(" changed tiles ")); });
    return lines;
}

// What each look of the written pace measured.
QStringList lookLines()
{
    QMutexLocker lock(&g_linesMutex);
    return g_lines.filter(QStringLiteral(" changed tiles "));
}

QPoint pointer()
{
    const platform::Point at = platform::instance().cursorPosition();
    return QPoint(at.x, at.y);
}

void runInWorker(const std::function<void()>& work)
{
    TestSupport::runInWorker(work, kWorkerLimitMs);
}

void stopProgram(QProcess& program)
{
    program.kill();
    program.waitForFinished();
}

QString imagePath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/image/%1.png").arg(name);
}

QStringList waitLines(const QString& name, int attempts)
{
    QStringList lines;
    for (int i = 0; i < attempts; ++i)
        lines << QStringLiteral("\"wait %1\" %2").arg(name).arg(i);
    return lines;
}

// A stand-in for the trial page's own word on each step (the real page's is
// tried against the practice centre): it finds no button, so the configured
// positions count, answers as told and lies where told.
class StandInPage : public ButtonLocator
{
public:
    StandInPage(Answer dialogShown, Answer submitted, Answer documentLeft, const QRect& rect)
        : m_dialogShown(dialogShown), m_submitted(submitted), m_documentLeft(documentLeft),
          m_rect(rect)
    {
    }
    std::optional<Target> locate(Button) override { return std::nullopt; }
    Answer confirms(Evidence evidence) override
    {
        switch (evidence) {
        case Evidence::DialogOpen:
            return m_dialogShown;
        case Evidence::Submitted:
            return m_submitted;
        case Evidence::DocumentLeft:
            break;
        }
        return m_documentLeft;
    }
    QRect screenRect() override { return m_rect; }

private:
    Answer m_dialogShown;
    Answer m_submitted;
    Answer m_documentLeft;
    QRect m_rect;
};

// A page whose confirmation draws its close mark some time after the first
// look for it, as a slow page's script does (never, for a negative time);
// the mark goes with the panel it closes.
class LateCloseMark : public ButtonLocator
{
public:
    LateCloseMark(const TargetWindow* window, int showAfterMs)
        : m_window(window), m_showAfterMs(showAfterMs)
    {
    }
    std::optional<Target> locate(Button button) override
    {
        if (button != Button::Close || m_showAfterMs < 0 || !m_window->panelShown())
            return std::nullopt;
        if (!m_asked.isValid())
            m_asked.start();
        if (m_asked.elapsed() < m_showAfterMs)
            return std::nullopt;
        Target target;
        target.screen = target.global = m_window->mapToGlobal(m_window->closeCentre());
        return target;
    }
    Answer confirms(Evidence evidence) override
    {
        return evidence == Evidence::DocumentLeft ? Answer::No : Answer::Yes;
    }
    QRect screenRect() override { return {}; }

private:
    const TargetWindow* m_window;
    int m_showAfterMs;
    QElapsedTimer m_asked;
};

// A banner that repaints itself in a new colour every few frames, like an
// advert beside the apply button.
class Animation : public QWidget
{
public:
    explicit Animation(QWidget* parent) : QWidget(parent)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            ++m_frame;
            update();
        });
        m_timer.start(30);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Every frame its own speckles: like a photo, the picture's
        // compressed length changes from frame to frame.
        QImage speckles(size() / 4, QImage::Format_RGB32);
        QRandomGenerator colours{quint32(m_frame)};
        for (int y = 0; y < speckles.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(speckles.scanLine(y));
            for (int x = 0; x < speckles.width(); ++x)
                line[x] = colours.generate() & (m_frame % 2 ? 0xffffffu : 0x3f3f3fu);
        }
        QPainter painter(this);
        painter.drawImage(rect(), speckles);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_frame));
    }

private:
    QTimer m_timer;
    int m_frame = 0;
};

} // namespace

class TestClicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sequenceAppliesSubmitsAndCloses_data();
    void sequenceAppliesSubmitsAndCloses();
    void applyWithoutChangeGivesUp_data();
    void applyWithoutChangeGivesUp();
    void submitWithoutChangeSkipsClose();
    void clickModes_data();
    void clickModes();
    void changeUnderAnotherProgramIsNotAccepted();
    void waitsWhileAnotherProgramIsInFront();
    void lengthDecidesNothing_data();
    void lengthDecidesNothing();
    void foregroundWaitEndsAtItsLimit_data();
    void foregroundWaitEndsAtItsLimit();
    void clickPositionWaitsASecond_data();
    void clickPositionWaitsASecond();
    void clickPositionWaitsForOwnWindow();
    void realTimeSequence();
    void fastSequence_data();
    void fastSequence();
    void fastTimeLimit_data();
    void fastTimeLimit();
    void fastChangeEndsTheWait();
    void fastSmallChangeIsNoChange();
    void quickLookLetsASmallChangeShow_data();
    void quickLookLetsASmallChangeShow();
    void ignoresWhatMovesByItself_data();
    void ignoresWhatMovesByItself();
    void locatedPageMustConfirm_data();
    void locatedPageMustConfirm();
    void fastCloseWaitsForTheMark_data();
    void fastCloseWaitsForTheMark();

private:
    bool showWindow(const QRect& geometry);
    bool startOtherProgram(QProcess& other);
    void useTargetPositions();
    Clicker::Sleeper shortSleeper(std::function<void()> onSleep = {});
    Clicker::Sleeper recordingSleeper();
    QList<int> sleeps() const;
    // The written pace's own waits, without the polls of the looks for what
    // moves by itself.
    QList<int> writtenSleeps() const;

    std::unique_ptr<TargetWindow> m_window;
    mutable QMutex m_sleepMutex;
    QList<int> m_sleeps;
};

void TestClicker::initTestCase()
{
    // The foreground test compares the owner of the front window with this name.
    G_EXENAME = Startup::exeFileName();
    QVERIFY(QDir(QCoreApplication::applicationDirPath()).mkpath(QStringLiteral("image")));
    g_previousHandler = qInstallMessageHandler(recordClickerLines);
}

void TestClicker::init()
{
    {
        QMutexLocker lock(&g_linesMutex);
        g_lines.clear();
    }
    {
        QMutexLocker lock(&m_sleepMutex);
        m_sleeps.clear();
    }
    G_WINDOWTITLE = kTitle;
    G_MAIN_SHOWCURSOR = 1;
    G_MAIN_SHENDIFF = 1000;
    G_MAIN_WAITWIN = 2;
    G_MAIN_FAST = 0;
    G_MAIN_LOCATE = 0;
}

void TestClicker::cleanup()
{
    m_window.reset();
}

bool TestClicker::showWindow(const QRect& geometry)
{
    m_window = std::make_unique<TargetWindow>(kTitle);
    m_window->setGeometry(geometry);
    m_window->show();
    m_window->activateWindow();
    const bool ready = QTest::qWaitForWindowActive(m_window.get()) && QTest::qWaitFor([&] {
                           return m_window->mapToGlobal(QPoint(0, 0)) == geometry.topLeft();
                       }) &&
                       QTest::qWaitFor([] { return Clicker::ownsForeground(); });
    QTest::qWait(100); // the first paint
    return ready;
}

bool TestClicker::startOtherProgram(QProcess& other)
{
    other.start(QStringLiteral(PINDOR_TEST_WINDOW), {QStringLiteral("another program")});
    return other.waitForStarted() && QTest::qWaitFor(
                                         [] {
                                             return ForegroundWindow::foregroundProcessName() ==
                                                    QLatin1String("pindor_testwindow");
                                         },
                                         10000);
}

// The window lies at 0, 0, so its coordinates are also screen coordinates.
void TestClicker::useTargetPositions()
{
    G_POSITION_MAIN_X = m_window->applyCentre().x();
    G_POSITION_MAIN_Y = m_window->applyCentre().y();
    G_POSITION_TIBTN_X = m_window->submitCentre().x();
    G_POSITION_TIBTN_Y = m_window->submitCentre().y();
    G_POSITION_TICLOSE_X = m_window->closeCentre().x();
    G_POSITION_TICLOSE_Y = m_window->closeCentre().y();
}

Clicker::Sleeper TestClicker::shortSleeper(std::function<void()> onSleep)
{
    return [this, onSleep](int ms) {
        {
            QMutexLocker lock(&m_sleepMutex);
            m_sleeps << ms;
        }
        if (onSleep)
            onSleep();
        QThread::msleep(kPauseMs);
    };
}

// Sleeps as long as asked: the fast pace is under test.
Clicker::Sleeper TestClicker::recordingSleeper()
{
    return [this](int ms) {
        {
            QMutexLocker lock(&m_sleepMutex);
            m_sleeps << ms;
        }
        QThread::msleep(ms);
    };
}

QList<int> TestClicker::sleeps() const
{
    QMutexLocker lock(&m_sleepMutex);
    return m_sleeps;
}

QList<int> TestClicker::writtenSleeps() const
{
    QList<int> written = sleeps();
    written.removeAll(Clicker::kFastPollMs);
    return written;
}

void TestClicker::sequenceAppliesSubmitsAndCloses_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("mode");
    QTest::newRow("manual request, real pointer") << true << 1;
    QTest::newRow("automatic request, window events") << false << 0;
}

void TestClicker::sequenceAppliesSubmitsAndCloses()
{
    QFETCH(bool, manual);
    QFETCH(int, mode);
    QVERIFY(showWindow(kFullScreen));
    useTargetPositions();
    G_MAIN_SHOWCURSOR = mode;
    const QPoint neutral = m_window->emptySpot();
    QCursor::setPos(neutral);
    QTRY_COMPARE(pointer(), neutral);
    const QStringList names{"mainsize", "shenqsize", "sucessSize"};
    for (const QString& name : names)
        QFile::remove(imagePath(name));

    // Wired as the main window wires it: the clicker in a thread of its own.
    Clicker clicker;
    clicker.setSleeper(shortSleeper());
    QThread thread;
    clicker.moveToThread(&thread);
    QList<bool> manualResults;
    QList<bool> automaticResults;
    connect(&clicker, &Clicker::sigApplyFinished, this, [&](Clicker::Request request, bool ok) {
        (request == Clicker::Request::Manual ? manualResults : automaticResults) << ok;
    });
    thread.start();
    const Clicker::Request request =
        manual ? Clicker::Request::Manual : Clicker::Request::Automatic;
    QMetaObject::invokeMethod(
        &clicker, [&clicker, request] { clicker.slotApply(request); }, Qt::QueuedConnection);
    QTRY_COMPARE_WITH_TIMEOUT(manualResults.size() + automaticResults.size(), 1, kWorkerLimitMs);
    thread.quit();
    QVERIFY(thread.wait());

    QCOMPARE(manual ? manualResults : automaticResults, QList<bool>{true});
    QTRY_COMPARE(m_window->presses(), (QStringList{"apply", "submit", "close"}));
    QTRY_COMPARE(m_window->releases(), (QStringList{"apply", "submit", "close"}));
    QTRY_VERIFY(!m_window->panelShown());
    QCOMPARE(pointer(), mode == 0 ? neutral : m_window->closeCentre());

    // Foreground poll, at least one wait per change test, the pause before
    // the close click, the closing pause; besides them the looks for what
    // moves by itself before each click.
    const QList<int> slept = writtenSleeps();
    QVERIFY(sleeps().count(Clicker::kFastPollMs) >= 2);
    QVERIFY2(slept.size() >= 5, qPrintable(QString::number(slept.size())));
    QCOMPARE(slept.last(), 2000);
    QCOMPARE(slept.mid(0, slept.size() - 1), QList<int>(slept.size() - 1, 1000));

    const QStringList lines = clickerLines();
    QVERIFY2(lines.contains("\"wait shenqsize\" 0"), qPrintable(lines.join('\n')));
    QVERIFY2(lines.contains("\"wait sucessSize\" 0"), qPrintable(lines.join('\n')));
    QVERIFY(!lines.join('\n').contains("pos is error"));
    for (const QString& name : names) {
        QCOMPARE(QImage(imagePath(name)).size(), QSize(1300, 845));
        // A capture shows the user's pages.
        QVERIFY2(TestSupport::onlyOwnerMayUse(imagePath(name)), qPrintable(name));
    }
}

void TestClicker::applyWithoutChangeGivesUp_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("attempts");
    QTest::newRow("limit 2") << 2 << 3;
    QTest::newRow("limit 0") << 0 << 1;
    QTest::newRow("limit -1") << -1 << 1;
}

void TestClicker::applyWithoutChangeGivesUp()
{
    QFETCH(int, limit);
    QFETCH(int, attempts);
    QVERIFY(showWindow(kFullScreen));
    useTargetPositions();
    G_POSITION_MAIN_X = m_window->emptySpot().x();
    G_POSITION_MAIN_Y = m_window->emptySpot().y();
    G_MAIN_WAITWIN = limit;

    Clicker clicker;
    clicker.setSleeper(shortSleeper());
    bool ok = true;
    runInWorker([&] { ok = clicker.applySequence(); });

    QVERIFY(!ok);
    QTest::qWait(200);
    QVERIFY(m_window->presses().isEmpty());
    QCOMPARE(writtenSleeps(), QList<int>(1 + attempts, 1000));
    const QStringList expected = waitLines("shenqsize", attempts) << "\"shenqsize pos is error\""
                                                                  << "shenqsize pos is error";
    QCOMPARE(clickerLines(), expected);
}

void TestClicker::submitWithoutChangeSkipsClose()
{
    QVERIFY(showWindow(kFullScreen));
    useTargetPositions();
    m_window->setSubmitChangesPanel(false);
    G_MAIN_WAITWIN = 1;

    Clicker clicker;
    clicker.setSleeper(shortSleeper());
    bool ok = true;
    runInWorker([&] { ok = clicker.applySequence(); });

    QVERIFY(!ok);
    QTest::qWait(200);
    QCOMPARE(m_window->presses(), (QStringList{"apply", "submit"}));
    QVERIFY(m_window->panelShown());
    const QList<int> slept = sleeps();
    QCOMPARE(slept.last(), 2000);
    QCOMPARE(slept.mid(slept.size() - 3), (QList<int>{1000, 1000, 2000}));

    const QStringList lines = clickerLines();
    QCOMPARE(lines.filter("wait sucessSize"), waitLines("sucessSize", 2));
    QCOMPARE(lines.last(), QStringLiteral("\"sucessSize pos is error\""));
    QVERIFY(!lines.contains("shenqsize pos is error"));
}

void TestClicker::clickModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("screenCoordinates");
    QTest::addColumn<bool>("titleMatches");
    QTest::addColumn<bool>("fromWorker");
    QTest::addColumn<bool>("pressed");

    QTest::newRow("real pointer") << 1 << true << true << true << true;
    QTest::newRow("window events") << 0 << false << true << true << true;
    QTest::newRow("window events from the GUI thread") << 0 << false << true << false << true;
    QTest::newRow("window events, no window has the title") << 0 << false << false << true << false;
    QTest::newRow("mode 2, screen coordinates") << 2 << true << true << true << false;
    QTest::newRow("mode -1, window coordinates") << -1 << false << true << true << false;
}

void TestClicker::clickModes()
{
    QFETCH(int, mode);
    QFETCH(bool, screenCoordinates);
    QFETCH(bool, titleMatches);
    QFETCH(bool, fromWorker);
    QFETCH(bool, pressed);

    // Away from the screen's corner, so window and screen coordinates differ.
    const QRect geometry(150, 100, 900, 600);
    QVERIFY(showWindow(geometry));
    const QPoint outside(1200, 750);
    QCursor::setPos(outside);
    QTRY_COMPARE(pointer(), outside);
    G_MAIN_SHOWCURSOR = mode;
    if (!titleMatches)
        G_WINDOWTITLE = QStringLiteral("no window has this title");

    const QPoint target =
        m_window->submitCentre() + (screenCoordinates ? geometry.topLeft() : QPoint());
    Clicker clicker;
    auto click = [&] { clicker.clickAt(target.x(), target.y()); };
    if (fromWorker)
        runInWorker(click);
    else
        click();

    const QStringList expected = pressed ? QStringList{"submit"} : QStringList{};
    if (mode == 0) {
        // The clicker came back only after the window had both events.
        QCOMPARE(m_window->presses(), expected);
        QCOMPARE(m_window->releases(), expected);
    }
    QTest::qWait(200);
    QTRY_COMPARE(m_window->presses(), expected);
    QTRY_COMPARE(m_window->releases(), expected);
    QCOMPARE(pointer(), mode == 1 ? target : outside);
}

void TestClicker::changeUnderAnotherProgramIsNotAccepted()
{
    QVERIFY(showWindow(kFullScreen));
    G_MAIN_WAITWIN = 0;
    Clicker clicker;
    clicker.setSleeper(shortSleeper());
    Clicker::Baseline baseline;
    runInWorker([&] { baseline = clicker.settledBaseline(QString()); });

    QProcess other;
    const auto stopOther = qScopeGuard([&] { stopProgram(other); });
    QVERIFY(startOtherProgram(other));
    m_window->openPanel();
    QTest::qWait(200);

    int last = -1;
    bool changed = true;
    runInWorker(
        [&] { changed = clicker.waitForChange(QStringLiteral("shenqsize"), baseline, &last); });
    QVERIFY(!changed);
    QVERIFY(last > 0);
    QCOMPARE(writtenSleeps(), QList<int>{1000});

    // The same change counts once this program is in front again.
    QVERIFY(ForegroundWindow::raiseWindowByTitle(kTitle));
    QTRY_VERIFY(Clicker::ownsForeground());
    runInWorker(
        [&] { changed = clicker.waitForChange(QStringLiteral("shenqsize"), baseline, &last); });
    QVERIFY(changed);
}

void TestClicker::waitsWhileAnotherProgramIsInFront()
{
    QVERIFY(showWindow(kFullScreen));
    QProcess other;
    const auto stopOther = qScopeGuard([&] { stopProgram(other); });
    QVERIFY(startOtherProgram(other));

    Clicker clicker;
    int polls = 0;
    // Brings this program back during the third poll; the two before found
    // the other one in front.
    clicker.setSleeper(shortSleeper([&polls] {
        if (++polls == 3)
            ForegroundWindow::raiseWindowByTitle(kTitle);
    }));
    runInWorker([&] { clicker.waitOwnForeground(); });

    QVERIFY2(sleeps().size() >= 3, qPrintable(QString::number(sleeps().size())));
    QCOMPARE(sleeps(), QList<int>(sleeps().size(), 1000));
    QVERIFY(Clicker::ownsForeground());
}

void TestClicker::foregroundWaitEndsAtItsLimit_data()
{
    QTest::addColumn<QString>("wait");
    QTest::addColumn<bool>("fast");
    QTest::newRow("apply sequence") << "waitOwnForeground" << false;
    QTest::newRow("apply sequence, fast") << "waitOwnForeground" << true;
    QTest::newRow("list cell") << "slotClickPosition" << false;
    QTest::newRow("list link") << "slotClickItem" << false;
}

// Nobody brings this program back to the front: each wait for it gives up
// at its limit, says which wait it was, and clicks nothing.
void TestClicker::foregroundWaitEndsAtItsLimit()
{
    QFETCH(QString, wait);
    QFETCH(bool, fast);
    QVERIFY(showWindow(kFullScreen));
    useTargetPositions();
    G_MAIN_FAST = fast ? 1 : 0;
    QProcess other;
    const auto stopOther = qScopeGuard([&] { stopProgram(other); });
    QVERIFY(startOtherProgram(other));

    Clicker clicker;
    // The pauses are counted, not slept: the limit is a sum of pauses.
    clicker.setSleeper([this](int ms) {
        QMutexLocker lock(&m_sleepMutex);
        m_sleeps << ms;
    });
    bool applied = false;
    runInWorker([&] {
        const QPoint target = m_window->applyCentre();
        if (wait == QLatin1String("waitOwnForeground"))
            applied = clicker.applySequence();
        else if (wait == QLatin1String("slotClickPosition"))
            clicker.slotClickPosition(target.x(), target.y());
        else
            clicker.slotClickItem(target, target, false);
    });

    int waited = 0;
    for (int ms : sleeps())
        waited += ms;
    QVERIFY2(waited >= Clicker::kForegroundWaitMs, qPrintable(QString::number(waited)));
    QVERIFY2(waited <= Clicker::kForegroundWaitMs + 2000, qPrintable(QString::number(waited)));
    QCOMPARE(clickerLines().filter(QStringLiteral("超时")),
             QStringList{QStringLiteral("等待本程序窗口到前台超时(%1, 60秒),放弃").arg(wait)});
    QVERIFY(!applied);
    QTest::qWait(kPauseMs);
    QVERIFY(m_window->presses().isEmpty());
}

void TestClicker::lengthDecidesNothing_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<bool>("changed");
    // A threshold no length change reaches, and one every change passes.
    QTest::newRow("a panel opens, unreachable length threshold")
        << (1 << 30) << QStringLiteral("panel") << true;
    QTest::newRow("only an animation moves, any length counts")
        << 0 << QStringLiteral("animation") << false;
    QTest::newRow("nothing moves, any length counts") << 0 << QStringLiteral("nothing") << false;
}

// The written pace compares tiles beyond what moved by itself, like the fast
// one: the PNG length is logged, and neither vetoes a change the tiles show
// nor makes one on its own.
void TestClicker::lengthDecidesNothing()
{
    QFETCH(int, threshold);
    QFETCH(QString, moves);
    QFETCH(bool, changed);
    QVERIFY(showWindow(kFullScreen));
    G_MAIN_SHENDIFF = threshold;
    G_MAIN_WAITWIN = 0;
    if (moves == QLatin1String("animation")) {
        auto* banner = new Animation(m_window.get());
        banner->setGeometry(60, 450, 420, 300);
        banner->show();
        QTest::qWait(200);
    }

    Clicker clicker;
    clicker.setSleeper(shortSleeper());
    Clicker::Baseline baseline;
    runInWorker([&] { baseline = clicker.settledBaseline(QString()); });
    if (moves == QLatin1String("panel"))
        m_window->openPanel();
    QTest::qWait(150);

    int last = -1;
    bool result = !changed;
    runInWorker(
        [&] { result = clicker.waitForChange(QStringLiteral("shenqsize"), baseline, &last); });
    QCOMPARE(result, changed);
    QVERIFY(last > 0);
    QCOMPARE(writtenSleeps(), QList<int>{1000});
    const QString logged = QStringLiteral("shenqsize length %1 changed tiles ").arg(last);
    const QStringList looks = lookLines();
    QCOMPARE(looks.size(), 1);
    QVERIFY2(looks.first().startsWith(logged), qPrintable(looks.first()));
}

void TestClicker::clickPositionWaitsASecond_data()
{
    QTest::addColumn<int>("fast");
    QTest::newRow("written pace") << 0;
    QTest::newRow("fast pace: only the settle") << 1;
}

void TestClicker::clickPositionWaitsASecond()
{
    QFETCH(int, fast);
    G_MAIN_FAST = fast;
    QVERIFY(showWindow(kFullScreen));
    const QPoint target = m_window->applyCentre();

    Clicker clicker;
    clicker.setSleeper(recordingSleeper());
    QThread thread;
    clicker.moveToThread(&thread);
    thread.start();
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(&clicker, "slotClickPosition", Qt::QueuedConnection,
                              Q_ARG(int, target.x()), Q_ARG(int, target.y()));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->presses(), QStringList{"apply"}, 10000);
    if (!fast)
        QVERIFY2(timer.elapsed() >= 1000, qPrintable(QString::number(timer.elapsed())));
    thread.quit();
    QVERIFY(thread.wait());
    QCOMPARE(pointer(), target);
    QVERIFY(!sleeps().isEmpty());
    QCOMPARE(sleeps().first(), fast ? Clicker::kFastSettleMs : 1000);
}

// A list click, like the apply sequence, lands only on this program's
// window: while another program is in front it waits.
void TestClicker::clickPositionWaitsForOwnWindow()
{
    QVERIFY(showWindow(kFullScreen));
    QProcess other;
    const auto stopOther = qScopeGuard([&] { stopProgram(other); });
    QVERIFY(startOtherProgram(other));
    const QPoint target = m_window->applyCentre();

    Clicker clicker;
    int polls = 0;
    clicker.setSleeper(shortSleeper([&polls] {
        if (++polls == 3)
            ForegroundWindow::raiseWindowByTitle(kTitle);
    }));
    runInWorker([&] { clicker.slotClickPosition(target.x(), target.y()); });

    QVERIFY2(sleeps().size() >= 3, qPrintable(QString::number(sleeps().size())));
    QCOMPARE(sleeps(), QList<int>(sleeps().size(), 1000));
    QTRY_COMPARE(m_window->presses(), QStringList{"apply"});
}

void TestClicker::realTimeSequence()
{
    QVERIFY(showWindow(kFullScreen));
    useTargetPositions();

    Clicker clicker;
    QThread thread;
    clicker.moveToThread(&thread);
    QList<bool> results;
    connect(&clicker, &Clicker::sigApplyFinished, this,
            [&](Clicker::Request, bool ok) { results << ok; });
    thread.start();
    QElapsedTimer timer;
    timer.start();
    QMetaObject::invokeMethod(
        &clicker, [&clicker] { clicker.slotApply(Clicker::Request::Manual); },
        Qt::QueuedConnection);
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 60000);
    const qint64 took = timer.elapsed();
    thread.quit();
    QVERIFY(thread.wait());

    QCOMPARE(results, QList<bool>{true});
    QCOMPARE(m_window->presses(), (QStringList{"apply", "submit", "close"}));
    // Foreground poll, two change tests, the pause before closing and the closing pause.
    QVERIFY2(took >= 6000, qPrintable(QString::number(took)));
}

void TestClicker::fastSequence_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("real pointer") << 1;
    QTest::newRow("window events") << 0;
}

// The same clicks and verdict as the written pace, with no pause of a second.
void TestClicker::fastSequence()
{
    QFETCH(int, mode);
    QVERIFY(showWindow(kFullScreen));
    useTargetPositions();
    G_MAIN_SHOWCURSOR = mode;
    G_MAIN_FAST = 1;

    Clicker clicker;
    clicker.setSleeper(recordingSleeper());
    bool ok = false;
    runInWorker([&] { ok = clicker.applySequence(); });

    QVERIFY(ok);
    QTRY_COMPARE(m_window->presses(), (QStringList{"apply", "submit", "close"}));
    QTRY_VERIFY(!m_window->panelShown());
    const QList<int> slept = sleeps();
    QVERIFY(!slept.isEmpty());
    QCOMPARE(slept.last(), Clicker::kFastSettleMs);
    for (int ms : slept)
        QVERIFY2(ms >= 1 && ms <= Clicker::kFastSettleMs, qPrintable(QString::number(ms)));
    const QStringList lines = clickerLines();
    QVERIFY2(lines.contains("\"wait shenqsize\" 0"), qPrintable(lines.join('\n')));
    QVERIFY2(lines.contains("\"wait sucessSize\" 0"), qPrintable(lines.join('\n')));
    QVERIFY(!lines.join('\n').contains("pos is error"));
}

void TestClicker::fastTimeLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("seconds");
    QTest::newRow("limit 0") << 0 << 1;
    QTest::newRow("limit 1") << 1 << 2;
    QTest::newRow("limit -1") << -1 << 1;
}

// The retry limit becomes a time limit of the same length, filled with polls.
void TestClicker::fastTimeLimit()
{
    QFETCH(int, limit);
    QFETCH(int, seconds);
    QVERIFY(showWindow(kFullScreen));
    G_MAIN_FAST = 1;
    G_MAIN_WAITWIN = limit;
    Clicker clicker;
    clicker.setSleeper(recordingSleeper());
    const Clicker::Baseline baseline = clicker.settledBaseline(QString());
    QVERIFY(!baseline.print.isNull());

    ScreenFingerprint last;
    bool changed = true;
    QElapsedTimer timer;
    timer.start();
    runInWorker([&] { changed = clicker.waitForFastChange("shenqsize", baseline, &last); });
    const qint64 took = timer.elapsed();

    QVERIFY(!changed);
    QVERIFY2(took >= seconds * 1000, qPrintable(QString::number(took)));
    // Generous: the machine may be busy, but no poll waits a second.
    QVERIFY2(took < seconds * 1000 + 1500, qPrintable(QString::number(took)));
    QCOMPARE(last.changedTiles(baseline.print), 0);
    const QList<int> slept = sleeps();
    QVERIFY2(slept.size() >= 5 * seconds, qPrintable(QString::number(slept.size())));
    for (int ms : slept)
        QVERIFY2(ms >= 1 && ms <= Clicker::kFastPollMs, qPrintable(QString::number(ms)));
    QCOMPARE(clickerLines(), (QStringList{"\"wait shenqsize\" 0", "\"shenqsize pos is error\""}));
}

void TestClicker::fastChangeEndsTheWait()
{
    QVERIFY(showWindow(kFullScreen));
    G_MAIN_FAST = 1;
    G_MAIN_WAITWIN = 6;
    Clicker clicker;
    clicker.setSleeper(recordingSleeper());
    const Clicker::Baseline baseline = clicker.settledBaseline(QString());

    QTimer::singleShot(300, m_window.get(), [this] { m_window->openPanel(); });
    ScreenFingerprint last;
    bool changed = false;
    QElapsedTimer timer;
    timer.start();
    runInWorker([&] { changed = clicker.waitForFastChange("shenqsize", baseline, &last); });

    QVERIFY(changed);
    QVERIFY(last.changedTiles(baseline.print) > Clicker::kFastChangedTiles);
    // Well before the seven seconds of the limit.
    QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(sleeps().size() >= 2);
}

// A change smaller than the threshold, like a label or a caret, is no change.
void TestClicker::fastSmallChangeIsNoChange()
{
    QVERIFY(showWindow(kFullScreen));
    G_MAIN_FAST = 1;
    G_MAIN_WAITWIN = 0;
    Clicker clicker;
    clicker.setSleeper(recordingSleeper());
    const Clicker::Baseline baseline = clicker.settledBaseline(QString());

    QWidget spot(nullptr, Qt::ToolTip);
    spot.setAttribute(Qt::WA_ShowWithoutActivating);
    spot.setAutoFillBackground(true);
    spot.setPalette(QPalette(QColor(200, 0, 0)));
    spot.setGeometry(1000, 600, 60, 60);
    spot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spot));
    QTest::qWait(200);

    ScreenFingerprint last;
    bool changed = true;
    runInWorker([&] { changed = clicker.waitForFastChange("shenqsize", baseline, &last); });
    QVERIFY(!changed);
    const int tiles = last.changedTiles(baseline.print);
    QVERIFY2(tiles > 0 && tiles <= Clicker::kFastChangedTiles, qPrintable(QString::number(tiles)));
}

void TestClicker::quickLookLetsASmallChangeShow_data()
{
    QTest::addColumn<QRect>("spot");
    QTest::addColumn<bool>("still");
    QTest::newRow("the answer written into its field") << QRect(1000, 600, 60, 30) << true;
    QTest::newRow("the page still drawing") << QRect(300, 200, 500, 300) << false;
}

// The look before the apply click may see the answer just written show up:
// that is no page on the move, while a page still drawing is.
void TestClicker::quickLookLetsASmallChangeShow()
{
    QFETCH(QRect, spot);
    QFETCH(bool, still);
    QVERIFY(showWindow(kFullScreen));
    G_MAIN_FAST = 1;
    QWidget shown(nullptr, Qt::ToolTip);
    shown.setAttribute(Qt::WA_ShowWithoutActivating);
    shown.setAutoFillBackground(true);
    shown.setPalette(QPalette(QColor(200, 0, 0)));
    shown.setGeometry(spot);

    Clicker clicker;
    int sleeps = 0;
    clicker.setSleeper(shortSleeper([&] {
        if (++sleeps != 1)
            return;
        QMetaObject::invokeMethod(
            &shown,
            [&shown] {
                shown.show();
                QVERIFY(QTest::qWaitForWindowExposed(&shown));
                QTest::qWait(200);
            },
            Qt::BlockingQueuedConnection);
    }));
    std::optional<Clicker::Baseline> look;
    runInWorker([&] { look = clicker.quickLook(ScreenFingerprint::Mask(), QString()); });

    QCOMPARE(look.has_value(), still);
    if (still) {
        const int moving = ScreenFingerprint::countSet(look->moving);
        QVERIFY2(moving > 0 && moving <= Clicker::kQuickLookSmallTiles,
                 qPrintable(QString::number(moving)));
    }
}

void TestClicker::ignoresWhatMovesByItself_data()
{
    QTest::addColumn<bool>("buttonWorks");
    QTest::addColumn<int>("fast");
    QTest::newRow("dead apply button, fast pace") << false << 1;
    QTest::newRow("working apply button, fast pace") << true << 1;
    QTest::newRow("dead apply button, written pace") << false << 0;
    QTest::newRow("working apply button, written pace") << true << 0;
}

// An animation beside the button changes far more than the threshold on its
// own: only what changed because of the click may count, at either pace.
void TestClicker::ignoresWhatMovesByItself()
{
    QFETCH(bool, buttonWorks);
    QFETCH(int, fast);
    QVERIFY(showWindow(kFullScreen));
    useTargetPositions();
    if (!buttonWorks) {
        G_POSITION_MAIN_X = m_window->emptySpot().x();
        G_POSITION_MAIN_Y = m_window->emptySpot().y();
    }
    G_MAIN_FAST = fast;
    auto* banner = new Animation(m_window.get());
    banner->setGeometry(60, 450, 420, 300);
    banner->show();
    QTest::qWait(200);

    Clicker clicker;
    clicker.setSleeper(fast ? recordingSleeper() : shortSleeper());
    bool ok = !buttonWorks;
    runInWorker([&] { ok = clicker.applySequence(); });

    QCOMPARE(ok, buttonWorks);
    QTRY_COMPARE(m_window->presses(),
                 buttonWorks ? (QStringList{"apply", "submit", "close"}) : QStringList{});
}

void TestClicker::locatedPageMustConfirm_data()
{
    using Answer = ButtonLocator::Answer;
    QTest::addColumn<int>("fast");
    QTest::addColumn<Answer>("dialogShown");
    QTest::addColumn<Answer>("submitted");
    QTest::addColumn<Answer>("documentLeft");
    QTest::addColumn<QStringList>("presses");
    const QStringList all{"apply", "submit", "close"};
    const QStringList noClose{"apply", "submit"};
    for (int fast : {0, 1}) {
        const QString pace =
            fast ? QStringLiteral(", fast pace") : QStringLiteral(", written pace");
        const auto row = [&](const QString& name) -> QTestData& {
            return QTest::newRow(qPrintable(name + pace)) << fast;
        };
        row("confirmed") << Answer::Yes << Answer::Yes << Answer::No << all;
        row("no word either way: the screen decides")
            << Answer::Unknown << Answer::Unknown << Answer::No << all;
        row("no dialog on the page")
            << Answer::No << Answer::Yes << Answer::No << QStringList{"apply"};
        row("not submitted on the page") << Answer::Yes << Answer::No << Answer::No << noClose;
        // The configured close position would land on the new document.
        row("submitted to another document: nothing to close")
            << Answer::Yes << Answer::Yes << Answer::Yes << noClose;
    }
}

// With the buttons looked for on the page, the screen's change is not
// enough where the page says otherwise; where the page says nothing either
// way, the screen decides. The page's rectangle
// is the one watched.
void TestClicker::locatedPageMustConfirm()
{
    using Answer = ButtonLocator::Answer;
    QFETCH(int, fast);
    QFETCH(Answer, dialogShown);
    QFETCH(Answer, submitted);
    QFETCH(Answer, documentLeft);
    QFETCH(QStringList, presses);
    QVERIFY(showWindow(kFullScreen));
    useTargetPositions();
    G_MAIN_LOCATE = 1;
    G_MAIN_FAST = fast;
    const QRect page(40, 30, 1200, 740);
    for (const char* name : {"mainsize", "shenqsize"})
        QFile::remove(imagePath(name));

    Clicker clicker;
    clicker.setSleeper(fast ? recordingSleeper() : shortSleeper());
    clicker.setLocator(Clicker::Request::Automatic,
                       std::make_shared<StandInPage>(dialogShown, submitted, documentLeft, page));
    const bool confirmed = dialogShown != Answer::No && submitted != Answer::No;
    bool ok = !confirmed;
    runInWorker([&] { ok = clicker.applySequence(Clicker::Request::Automatic); });

    QCOMPARE(ok, confirmed);
    QTRY_COMPARE(m_window->presses(), presses);
    QCOMPARE(clicker.watchedRect(), page);
    if (!fast)
        QCOMPARE(QImage(imagePath("shenqsize")).size(), page.size());
}

void TestClicker::fastCloseWaitsForTheMark_data()
{
    QTest::addColumn<int>("showAfterMs");
    QTest::addColumn<QStringList>("presses");
    const QStringList all{"apply", "submit", "close"};
    QTest::newRow("mark shown at once") << 0 << all;
    QTest::newRow("mark drawn late, within the pause") << 60 << all;
    QTest::newRow("no mark: the configured position") << -1 << QStringList{"apply", "submit"};
}

// Fast pacing on a located page looks for the close mark until it shows, no
// longer than the fast pause, and presses it where it is found; the
// configured position lies on an empty spot here.
void TestClicker::fastCloseWaitsForTheMark()
{
    QFETCH(int, showAfterMs);
    QFETCH(QStringList, presses);
    QVERIFY(showWindow(kFullScreen));
    useTargetPositions();
    G_POSITION_TICLOSE_X = m_window->emptySpot().x();
    G_POSITION_TICLOSE_Y = m_window->emptySpot().y();
    G_MAIN_LOCATE = 1;
    G_MAIN_FAST = 1;

    Clicker clicker;
    clicker.setSleeper(recordingSleeper());
    clicker.setLocator(Clicker::Request::Automatic,
                       std::make_shared<LateCloseMark>(m_window.get(), showAfterMs));
    bool ok = false;
    runInWorker([&] { ok = clicker.applySequence(Clicker::Request::Automatic); });

    QVERIFY(ok);
    QTRY_COMPARE(m_window->presses(), presses);
    QTRY_COMPARE(m_window->panelShown(), showAfterMs < 0);
    for (int ms : sleeps())
        QVERIFY2(ms >= 1 && ms <= Clicker::kFastSettleMs, qPrintable(QString::number(ms)));
    const bool fellBack =
        clickerLines().contains(QStringLiteral("页面上没有可见的关闭按钮, 使用设置的位置"));
    QCOMPARE(fellBack, showAfterMs < 0);
}

PINDOR_TEST_MAIN(TestClicker)
#include "tst_clicker.moc"
