// Without cxauto.xdv the program ends at start with a critical box; the box
// is the window's, the store only reports the missing file.
#include "TestRunner.h"
#include "app/Globals.h"
#include "app/Unattended.h"
#include "persistence/ConfigStore.h"
#include "ui/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

namespace {

const char kMissingConfigMode[] = "--missing-config";
const char kUnattended[] = "--unattended";

// Child mode: the window's check of the store, with a timer that reports
// what the box shows and presses its button, as the offscreen box never
// closes itself.
int runMissingConfig(const QString& folder, bool unattended)
{
    Unattended::setActive(unattended);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        QTextStream out(stdout);
        out << "title:" << box->windowTitle() << '\n' << "text:" << box->text() << '\n';
        out << "icon:" << (box->icon() == QMessageBox::Critical ? "critical" : "other") << '\n';
        out << "parent:" << (box->parentWidget() ? "some" : "none") << '\n';
        const QList<QAbstractButton*> buttons = box->buttons();
        for (QAbstractButton* button : buttons)
            out << "button:" << button->text() << '\n';
        out.flush();
        buttons.first()->click();
    });
    timer.start(50);
    ConfigStore config(nullptr, folder);
    if (!config.isPresent())
        MainWindow::exitForMissingConfig();
    QTextStream(stdout) << "constructed\n";
    return 0;
}

} // namespace

class TestMissingConfig : public QObject
{
    Q_OBJECT

private slots:
    void missingFileEndsTheProcess_data();
    void missingFileEndsTheProcess();
    void runNobodyWatchesShowsNoBox();
};

void TestMissingConfig::missingFileEndsTheProcess_data()
{
    QTest::addColumn<bool>("folderInPlace");
    QTest::newRow("no file") << false;
    QTest::newRow("a folder where the file must be") << true;
}

void TestMissingConfig::missingFileEndsTheProcess()
{
    QFETCH(bool, folderInPlace);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (folderInPlace)
        QVERIFY(QDir(dir.path()).mkdir(G_CONFIGFILE));

    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                TestRunner::childArguments({QLatin1String(kMissingConfigMode), dir.path()}));
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);

    QCOMPARE(child.exitCode(), 255);
    const QStringList expected = {
        QStringLiteral("title:错误"),
        QStringLiteral("text:<font color=red size=5>程序文件缺少,请重新安装程序</font>"),
        QStringLiteral("icon:critical"), QStringLiteral("parent:none"),
        QStringLiteral("button:确定")};
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput())
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts),
             expected);
    QVERIFY(
        QString::fromUtf8(child.readAllStandardError()).contains(QStringLiteral("配置文件不存在")));
}

// A run started by a scheduler: no box waits for a click that never comes;
// its text goes to standard error (and the log), and the run ends with 1.
void TestMissingConfig::runNobodyWatchesShowsNoBox()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                TestRunner::childArguments(
                    {QLatin1String(kMissingConfigMode), dir.path(), QLatin1String(kUnattended)}));
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), QString());
    const QString errors = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("配置文件不存在")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("错误: 程序文件缺少,请重新安装程序")),
             qPrintable(errors));
}

namespace {

int runTest(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 3 && arguments.at(1) == QLatin1String(kMissingConfigMode))
        return runMissingConfig(arguments.at(2), arguments.contains(QLatin1String(kUnattended)));
    TestMissingConfig test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

PINDOR_TEST_ENTRY(TestMissingConfig, runTest)

#include "tst_missingconfig.moc"
