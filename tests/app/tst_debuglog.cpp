#include "TestRunner.h"
#include "TestSupport.h"
#include "app/DebugLog.h"
#include "app/Globals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

// Global because a Qt message handler is a plain function and cannot carry an object; init()
// empties it for each test.
QStringList s_forwarded;

void forwardedTo(QtMsgType, const QMessageLogContext&, const QString& message)
{
    s_forwarded << message;
}

// A file that cannot be opened reads as empty, so a missing log shows up as a failed comparison in
// the caller.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY returns from this helper only; the test function that called it runs on, though
// it is marked as failed.
void touch(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// The fixed start time: it gives 131205 in file names and 2013-12-05 10:11:12.345 in lines.
const QDateTime kMorning(QDate(2013, 12, 5), QTime(10, 11, 12, 345));

} // namespace

class TestDebugLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileName_data();
    void fileName();
    void lineLayout_data();
    void lineLayout();
    void markers_data();
    void markers();
    void markersInTheirOwnFolder_data();
    void markersInTheirOwnFolder();
    void midnightStartsNextFile();
    void threadsNeverInterleave();
    void unopenableFileLosesOneLine();
    void onlyTheUserReadsTheLog_data();
    void onlyTheUserReadsTheLog();

private:
    QString programPath() const { return m_folder->path() + "/pindor"; }
    // With the date 131205 this gives the temporary folder's path followed by /pindor.131205.log.
    QString logPath(const QString& date) const { return programPath() + "." + date + ".log"; }

    std::unique_ptr<QTemporaryDir> m_folder;
    QtMessageHandler m_testHandler = nullptr;
    QDateTime m_now = kMorning;
    // Reads m_now at every call, so a test moves the log's time forward just by assigning m_now.
    DebugLog::Clock m_clock = [this] { return m_now; };
};

void TestDebugLog::init()
{
    // init() runs before every data row too, so markers and logs of one row cannot leak into the
    // next.
    m_folder = std::make_unique<QTemporaryDir>();
    m_now = kMorning;
    s_forwarded.clear();
    // Qt hands out the current handler only when another is installed, so it is swapped out for a
    // moment and put straight back.
    m_testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_testHandler);
}

void TestDebugLog::cleanup()
{
    // Runs after a failed check as well, so a test that stops early does not leave its handler
    // behind.
    qInstallMessageHandler(m_testHandler);
}

void TestDebugLog::fileName_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    QTest::newRow("windows program") << "D:/tools/app.exe"
                                     << "D:/tools/app.131205.log";
    QTest::newRow("linux program") << "/opt/pindor/pindor"
                                   << "/opt/pindor/pindor.131205.log";
    // Never the program file itself, whatever its spelling.
    QTest::newRow("capital suffix") << "D:/tools/APP.EXE"
                                    << "D:/tools/APP.EXE.131205.log";
}

void TestDebugLog::fileName()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    // The static function and an object with the clock at the same time must agree on the name.
    QCOMPARE(DebugLog::fileNameFor(program, kMorning), expected);
    QCOMPARE(DebugLog(program, m_clock).fileName(), expected);
}

void TestDebugLog::lineLayout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("debug") << int(QtDebugMsg)
                           << QByteArray("2013-12-05 10:11:12.345 [debug] 等待 wait 3\r\n");
    QTest::newRow("warning") << int(QtWarningMsg)
                             << QByteArray("2013-12-05 10:11:12.345 [warn-] 等待 wait 3\r\n");
    QTest::newRow("critical") << int(QtCriticalMsg)
                              << QByteArray("2013-12-05 10:11:12.345 [Fatal]等待 wait 3\r\n");
}

void TestDebugLog::lineLayout()
{
    QFETCH(int, type);
    QFETCH(QByteArray, line);
    // The marker has to exist before readMarkers(), or nothing would be written to the file.
    touch(m_folder->path() + "/debug");
    DebugLog log(programPath(), m_clock);
    log.readMarkers();
    log.install();
    // Each streamed message is sent when its temporary QDebug dies at the semicolon, so the line
    // can be read from the file right after the switch. QDebug itself puts the spaces between the
    // three parts.
    QMessageLogger logger;
    switch (type) {
    case QtDebugMsg:
        logger.debug() << "等待"
                       << "wait" << 3;
        break;
    case QtWarningMsg:
        logger.warning() << "等待"
                         << "wait" << 3;
        break;
    default:
        logger.critical() << "等待"
                          << "wait" << 3;
    }
    QCOMPARE(readAll(logPath("131205")), line);
    QCOMPARE(G_LOGFILE, logPath("131205"));
}

void TestDebugLog::markers_data()
{
    QTest::addColumn<bool>("debugFile");
    QTest::addColumn<bool>("debugFolder");
    QTest::addColumn<bool>("dbgview");
    QTest::newRow("none") << false << false << false;
    QTest::newRow("debug file") << true << false << false;
    QTest::newRow("debug folder") << false << true << false;
    QTest::newRow("dbgview only") << false << false << true;
    // The two markers are independent: together they give the line to both the file and the
    // earlier handler.
    QTest::newRow("both") << true << false << true;
}

void TestDebugLog::markers()
{
    QFETCH(bool, debugFile);
    QFETCH(bool, debugFolder);
    QFETCH(bool, dbgview);
    if (debugFile)
        touch(m_folder->path() + "/debug");
    if (debugFolder)
        QVERIFY(QDir(m_folder->path()).mkdir("debug"));
    if (dbgview)
        touch(m_folder->path() + "/dbgview");

    // Installed before the log, so that it is the handler the log finds in place; the last check
    // looks for the line there when dbgview is set.
    qInstallMessageHandler(&forwardedTo);
    DebugLog log(programPath(), m_clock);
    log.readMarkers();
    log.install();
    qDebug("marked line");

    // A folder named debug counts just as a file of that name does.
    const bool toFile = debugFile || debugFolder;
    QCOMPARE(log.writesFile(), toFile);
    QCOMPARE(log.writesDebugger(), dbgview);
    QCOMPARE(QFile::exists(logPath("131205")), toFile);
    if (toFile)
        QVERIFY(readAll(logPath("131205")).endsWith("[debug] marked line\r\n"));
    // Exactly one copy is expected, or none, so a line passed on twice would fail too.
    QCOMPARE(s_forwarded, dbgview ? QStringList{"marked line"} : QStringList());
}

void TestDebugLog::markersInTheirOwnFolder_data()
{
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("inMarkerFolder");
    QTest::newRow("in the marker folder") << false << true;
    QTest::newRow("beside the program only") << true << false;
}

// An installed program: the log beside a path in one folder, the markers in another.
void TestDebugLog::markersInTheirOwnFolder()
{
    // The rows are opposites: markers beside the program must have no effect once a marker folder
    // is set, and those in the folder must switch on both outputs.
    QFETCH(bool, besideProgram);
    QFETCH(bool, inMarkerFolder);
    const QString markerFolder = m_folder->path() + "/config";
    QVERIFY(QDir().mkpath(markerFolder));
    if (besideProgram) {
        touch(m_folder->path() + "/debug");
        touch(m_folder->path() + "/dbgview");
    }
    if (inMarkerFolder) {
        touch(markerFolder + "/debug");
        touch(markerFolder + "/dbgview");
    }

    DebugLog log(programPath(), m_clock);
    log.setMarkerFolder(markerFolder);
    log.readMarkers();
    log.install();
    qDebug("marked line");

    QCOMPARE(log.writesFile(), inMarkerFolder);
    QCOMPARE(log.writesDebugger(), inMarkerFolder);
    QCOMPARE(QFile::exists(logPath("131205")), inMarkerFolder);
    // The marker folder decides only whether to log; the log itself stays beside the program path.
    QVERIFY(!QFile::exists(markerFolder + "/pindor.131205.log"));
}

void TestDebugLog::midnightStartsNextFile()
{
    DebugLog log(programPath(), m_clock);
    // The two lines are one millisecond apart and cross both a day and a year, so the name must
    // change from 131231 to 140101 between two writes of one log object.
    m_now = QDateTime(QDate(2013, 12, 31), QTime(23, 59, 59, 999));
    log.writeLine("last of the year", "[debug] ");
    m_now = QDateTime(QDate(2014, 1, 1), QTime(0, 0, 0, 0));
    log.writeLine("first of the year", "[debug] ");

    QCOMPARE(readAll(logPath("131231")),
             QByteArray("2013-12-31 23:59:59.999 [debug] last of the year\r\n"));
    QCOMPARE(readAll(logPath("140101")),
             QByteArray("2014-01-01 00:00:00.000 [debug] first of the year\r\n"));
}

void TestDebugLog::threadsNeverInterleave()
{
    DebugLog log(programPath(), m_clock);
    // Each line is far larger than the file's buffer, so it reaches the file
    // in several writes that only the lock keeps together.
    const int lines = 60;
    const int size = 100 * 1024;
    // Each thread repeats one letter, so a mixed line would hold both letters and match neither
    // pattern below.
    auto writer = [&log](char fill) {
        const QByteArray message(size, fill);
        for (int i = 0; i < lines; ++i)
            log.writeLine(message, "[debug] ");
    };
    std::thread first(writer, 'a');
    std::thread second(writer, 'b');
    first.join();
    second.join();

    const QList<QByteArray> written = readAll(logPath("131205")).split('\n');
    // 60 lines from each of two threads make 120, and the newline that ends the last one adds an
    // empty piece, so split() gives 121.
    QCOMPARE(written.size(), 2 * lines + 1);
    QVERIFY(written.last().isEmpty());
    const QByteArray prefix("2013-12-05 10:11:12.345 [debug] ");
    for (int i = 0; i < 2 * lines; ++i) {
        const QByteArray& line = written.at(i);
        QVERIFY(line.startsWith(prefix));
        const QByteArray body = line.mid(prefix.size());
        // Splitting at the newline leaves the carriage return on the line: 102400 letters and one
        // more byte, 102401.
        QCOMPARE(body.size(), size + 1);
        QVERIFY(body.endsWith('\r'));
        QVERIFY(body.chopped(1) == QByteArray(size, 'a') ||
                body.chopped(1) == QByteArray(size, 'b'));
    }
}

void TestDebugLog::unopenableFileLosesOneLine()
{
    DebugLog log(programPath(), m_clock);
    // A folder where the file must be: the line has nowhere to go.
    QVERIFY(QDir(m_folder->path()).mkdir("pindor.131205.log"));
    // This must neither crash nor keep the log from trying again: once the folder is gone the next
    // line opens the file, and the lost one is not written later.
    log.writeLine("lost", "[debug] ");
    QVERIFY(QDir(m_folder->path()).rmdir("pindor.131205.log"));
    log.writeLine("kept", "[debug] ");
    QCOMPARE(readAll(logPath("131205")), QByteArray("2013-12-05 10:11:12.345 [debug] kept\r\n"));
}

void TestDebugLog::onlyTheUserReadsTheLog_data()
{
    QTest::addColumn<bool>("existed");
    QTest::newRow("new file") << false;
    QTest::newRow("file left readable by all") << true;
}

// The log names the account and what it applied for.
void TestDebugLog::onlyTheUserReadsTheLog()
{
    QFETCH(bool, existed);
    const QString path = logPath("131205");
    if (existed) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        // The read rights are added explicitly, since the process's umask may have withheld them
        // when the file was created.
        QVERIFY(old.setPermissions(old.permissions() | QFile::ReadGroup | QFile::ReadOther));
    }
    DebugLog log(programPath(), m_clock);
    log.writeLine("account someone", "[debug] ");
    // Checked first, so that the permissions are judged on a file that really holds the line.
    QVERIFY(readAll(path).contains("account someone"));
    QVERIFY(TestSupport::onlyOwnerMayUse(path));
}

PINDOR_TEST_GUILESS_MAIN(TestDebugLog)
#include "tst_debuglog.moc"
