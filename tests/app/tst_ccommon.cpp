#include "app/CCommon.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWidget>

#include "LoopbackServer.h"
#include "TestSupport.h"

namespace {

// A page whose visible text only exists after its script ran.
const char* kScriptedPage = R"(<html><head><title>t</title></head><body>
<div id="target">before</div>
<script>document.getElementById('target').textContent = 'written by ' + 'script';</script>
</body></html>)";

class LocalSite
{
public:
    LocalSite()
    {
        m_server.http().Get("/page", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kScriptedPage, "text/html; charset=utf-8");
        });
        m_server.start();
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(path));
    }

private:
    LoopbackServer m_server;
};

struct ShownBox
{
    QString title;
    QString text;
    QColor background;
    QStringList buttons;
    QWidget* parent = nullptr;
    bool iconless = false;
};

// Reads the modal box once it is up, then presses its only button.
void inspectAndClose(ShownBox* seen)
{
    QTimer::singleShot(50, [seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            inspectAndClose(seen);
            return;
        }
        seen->title = box->windowTitle();
        seen->text = box->text();
        seen->background = TestSupport::shownColour(box);
        seen->parent = box->parentWidget();
        seen->iconless = box->icon() == QMessageBox::NoIcon;
        for (QAbstractButton* button : box->buttons())
            seen->buttons << button->text();
        box->buttons().first()->click();
    });
}

} // namespace

class TestCCommon : public QObject
{
    Q_OBJECT

private slots:
    void showMessage();
    void backColorCoversAllGroups();
    void foregroundOfOurWindow();
    void foregroundOfAnotherProgram();
    void longTitleIsCut();
    void raiseBringsTheWindowToFront();
    void loadPageHtmlRunsScripts();
    void loadPageHtmlOnClosedPortReturns();
    void loadPageHtmlGivesUpOnSilentServer();
    void lateLoadFinishedDoesNotEndTheWait();
};

void TestCCommon::showMessage()
{
    QWidget parent;
    parent.show();
    for (QWidget* owner : {static_cast<QWidget*>(nullptr), &parent}) {
        ShownBox seen;
        inspectAndClose(&seen);
        CCommon::showMessage(QStringLiteral("提示"), QStringLiteral("<font color=red>说明</font>"),
                             owner);
        QCOMPARE(seen.title, QStringLiteral("提示"));
        QCOMPARE(seen.text, QStringLiteral("<font color=red>说明</font>"));
        QCOMPARE(seen.background, QColor(Qt::white));
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("确定")});
        QCOMPARE(seen.parent, owner);
        QVERIFY(seen.iconless);
    }
}

void TestCCommon::backColorCoversAllGroups()
{
    QWidget widget;
    CCommon::setMainBackColor(&widget);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QBrush brush = widget.palette().brush(group, QPalette::Window);
        QCOMPARE(brush.color(), QColor(119, 157, 238, 255));
        QCOMPARE(brush.style(), Qt::SolidPattern);
    }
    CCommon::setBackColor(&widget, 254, 254, 254);
    QCOMPARE(widget.palette().color(QPalette::Disabled, QPalette::Window), QColor(254, 254, 254));
}

void TestCCommon::foregroundOfOurWindow()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("PindorV5.4.2"));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(CCommon::foregroundTitle(), QStringLiteral("PindorV5.4.2"));
    const QString ours = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QCOMPARE(CCommon::foregroundProcessName().toLower(), ours.toLower());
}

void TestCCommon::foregroundOfAnotherProgram()
{
    QProcess other;
    other.start(QCoreApplication::applicationDirPath() + "/pindor_testwindow", {"其他程序"});
    QVERIFY(other.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(CCommon::foregroundTitle(), QStringLiteral("其他程序"), 10000);
    QCOMPARE(CCommon::foregroundProcessName(), QStringLiteral("pindor_testwindow"));
    QVERIFY(CCommon::processName(0).isEmpty());
    other.kill();
    other.waitForFinished();
}

void TestCCommon::longTitleIsCut()
{
    QWidget window;
    window.setWindowTitle(QString(200, QChar(0x8bd5)) + QString(100, QChar('x')));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(CCommon::foregroundTitle(), window.windowTitle().left(259));
}

void TestCCommon::raiseBringsTheWindowToFront()
{
    QWidget wanted;
    wanted.setWindowTitle(QStringLiteral("主窗口"));
    wanted.show();
    QVERIFY(QTest::qWaitForWindowActive(&wanted));
    QWidget cover;
    cover.setWindowTitle(QStringLiteral("cover"));
    cover.show();
    cover.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&cover));

    QVERIFY(CCommon::raiseWindowByTitle(QStringLiteral("主窗口")));
    QTRY_COMPARE(CCommon::foregroundTitle(), QStringLiteral("主窗口"));
    QVERIFY(!CCommon::raiseWindowByTitle(QStringLiteral("主窗口")));
}

void TestCCommon::loadPageHtmlRunsScripts()
{
    LocalSite site;
    const QString html = CCommon::loadPageHtml(site.url("/page"));
    QVERIFY2(html.contains("written by script"), qPrintable(html));
    QVERIFY(!html.contains(">before<"));
}

void TestCCommon::loadPageHtmlOnClosedPortReturns()
{
    const quint16 port = TestSupport::closedLocalPort();

    QElapsedTimer clock;
    clock.start();
    const QString html =
        CCommon::loadPageHtml(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), 60000);
    // It came back on the failed load, not on the time limit, with what the
    // page then holds: the browser's own report of the refused connection.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(html.contains("ERR_CONNECTION_REFUSED"), qPrintable(html));
}

void TestCCommon::loadPageHtmlGivesUpOnSilentServer()
{
    QTcpServer silent; // accepts and never answers
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QElapsedTimer clock;
    clock.start();
    const QString html = CCommon::loadPageHtml(
        QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())), 1500);
    QVERIFY2(clock.elapsed() >= 1500, qPrintable(QString::number(clock.elapsed()) + html));
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
}

// A page that loads again sends a second loadFinished while the markup of
// the first load is on its way; that must not end the wait for it. Here
// the second one is sent by hand, right after the first.
void TestCCommon::lateLoadFinishedDoesNotEndTheWait()
{
    LocalSite site;
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    bool repeated = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [&] {
        if (repeated)
            return;
        repeated = true;
        QTimer::singleShot(0, &page, [&page] { emit page.loadFinished(true); });
    });
    const QString html = CCommon::loadPageHtml(page, site.url("/page"), 30000);
    QVERIFY(repeated);
    QVERIFY2(html.contains("written by script"), qPrintable(html));
}

QTEST_MAIN(TestCCommon)
#include "tst_ccommon.moc"
