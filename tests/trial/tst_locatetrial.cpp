// Applying with the buttons found on the page: the program as a process, in a
// program folder whose configured positions point at nothing, on a desktop of
// its own at each screen size, driven by that desktop's real keyboard.
#include "ProgramFolder.h"
#include "SiteScreen.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "XTestPointer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using SiteScreen::applyByF2;
using SiteScreen::pointAtSite;

namespace {

constexpr int kWait = 60000;

// An X server and window manager for one run; both stopped by their process.
class Desktop
{
public:
    ~Desktop()
    {
        // Asked to end first, so the server removes its lock and socket files.
        for (QProcess* process : {&m_windowManager, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished();
            }
        }
    }

    // Empty when both run; else what failed.
    QString start(const QSize& size)
    {
        // Xvfb chooses a free display itself and names it on the descriptor.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted() ||
            !QTest::qWaitFor([this] { return m_server.canReadLine(); }, 30000))
            return QStringLiteral("Xvfb named no display");
        m_display = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        m_windowManager.setProcessEnvironment(env);
        // A window manager that gave up at once (the server was not taking
        // clients yet) is started again.
        const bool managed = QTest::qWaitFor(
            [this] {
                if (m_windowManager.state() == QProcess::NotRunning)
                    m_windowManager.start(QStringLiteral("openbox"),
                                          {QStringLiteral("--sm-disable")});
                return hasManager();
            },
            30000);
        if (!managed)
            return QStringLiteral("openbox did not take %1: %2")
                .arg(m_display, QString::fromLocal8Bit(m_windowManager.readAllStandardError()));
        return {};
    }

    QString display() const { return m_display; }

private:
    bool hasManager() const
    {
        QProcess probe;
        probe.start(QStringLiteral("xprop"),
                    {QStringLiteral("-display"), m_display, QStringLiteral("-root"),
                     QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return probe.waitForFinished() && probe.readAll().contains("window id");
    }

    QProcess m_server;
    QProcess m_windowManager;
    QString m_display;
};

// The pointer and keyboard of another X server than the test's own.
std::unique_ptr<XTestPointer> keyboardOf(const QString& display)
{
    const QByteArray previous = qgetenv("DISPLAY");
    qputenv("DISPLAY", display.toLatin1());
    auto keyboard = std::make_unique<XTestPointer>();
    qputenv("DISPLAY", previous);
    return keyboard;
}

} // namespace

class TestLocateTrial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void appliesWherePositionsPointAtNothing_data();
    void appliesWherePositionsPointAtNothing();

private:
    TrialSite m_site;
};

void TestLocateTrial::initTestCase()
{
    QVERIFY(m_site.start());
}

void TestLocateTrial::cleanup()
{
    m_site.clearRecords();
}

void TestLocateTrial::appliesWherePositionsPointAtNothing_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("clickMode");
    QTest::addColumn<int>("locate");
    QTest::addColumn<int>("fast");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<double>("scale");

    const QSize wide(1280, 800);
    const QSize small(1024, 768);
    const QSize large(1920, 1200);
    // One row at the written pace; the others at the fast one.
    QTest::newRow("1280x800, real pointer, located") << wide << 1 << 1 << 0 << true << 1.0;
    QTest::newRow("1280x800, window events, located, fast") << wide << 0 << 1 << 1 << true << 1.0;
    QTest::newRow("1024x768, real pointer, located, fast") << small << 1 << 1 << 1 << true << 1.0;
    QTest::newRow("1024x768, window events, located, fast") << small << 0 << 1 << 1 << true << 1.0;
    QTest::newRow("1280x800, real pointer, configured, fast")
        << wide << 1 << 0 << 1 << false << 1.0;
    QTest::newRow("1024x768, window events, configured, fast")
        << small << 0 << 0 << 1 << false << 1.0;
    // The submit panel opens below y 845, which a fixed rectangle would not see.
    QTest::newRow("1920x1200 at 1.5, real pointer, located, fast")
        << large << 1 << 1 << 1 << true << 1.5;
}

void TestLocateTrial::appliesWherePositionsPointAtNothing()
{
    QFETCH(QSize, screen);
    QFETCH(int, clickMode);
    QFETCH(int, locate);
    QFETCH(int, fast);
    QFETCH(bool, applied);
    QFETCH(double, scale);
    Desktop desktop;
    const QString failed = desktop.start(screen);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const std::unique_ptr<XTestPointer> keyboard = keyboardOf(desktop.display());
    QVERIFY(keyboard->isOpen());

    ProgramFolder folder;
    pointAtSite(folder, m_site);
    // The program's first page is the application page itself.
    folder.set("main/lurl", m_site.applicationUrl(1).toString());
    folder.set("main/showcursor", clickMode);
    folder.set("main/locate", locate);
    folder.set("main/fast", fast);
    // The left edge of the window, half way down: no button in either
    // coordinate system.
    const QString group = QStringLiteral("postion%1%2/").arg(screen.width()).arg(screen.height());
    for (const char* key : {"main", "tibtn", "ticlose"}) {
        folder.set(group + key + "_x", 4);
        folder.set(group + key + "_y", screen.height() / 2);
    }

    folder.setDisplay(desktop.display());
    if (scale != 1.0)
        folder.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    QProcess* program = folder.start(this);
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(QStringLiteral("答案是: 红色")), kWait);
    applyByF2(*keyboard, folder, kWait);

    const QString verdict = applied ? QStringLiteral("申请成功") : QStringLiteral("申请失败");
    QTRY_VERIFY_WITH_TIMEOUT(folder.log().contains(verdict), kWait);
    const QString log = folder.log();
    if (applied) {
        QCOMPARE(m_site.applications().size(), 1);
        QCOMPARE(m_site.applications().first().itemId, 1);
        QVERIFY2(!log.contains(QStringLiteral("pos is error")), qPrintable(log));
    } else {
        QVERIFY(m_site.applications().isEmpty());
        QVERIFY(log.contains(QStringLiteral("shenqsize pos is error")));
    }
    // What was compared stays to be seen, at either pace: the page's part of
    // the screen, in the screen's pixels.
    const QImage before(folder.path(QStringLiteral("image/mainsize.png")));
    const QImage after(folder.path(QStringLiteral("image/shenqsize.png")));
    QVERIFY(!before.isNull());
    QCOMPARE(after.size(), before.size());
    QVERIFY2(before.width() <= screen.width() && before.height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(before.width()).arg(before.height())));
    QVERIFY(before.width() > screen.width() / 2 && before.height() > screen.height() / 2);

    program->kill();
    program->waitForFinished();
}

PINDOR_TEST_GUILESS_MAIN(TestLocateTrial)
#include "tst_locatetrial.moc"
