#include "TestRunner.h"
#include "persistence/CsvWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Python's csv module reads the file back: a reader written elsewhere, not
// one that shares this writer's idea of the format.
const char* const kReader = "import csv, json, sys\n"
                            "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                            "    rows = list(csv.reader(f, strict=True))\n"
                            "sys.stdout.write(json.dumps(rows))\n";

// Runs kReader with the path as sys.argv[1] and turns the JSON it prints into rows. newline=''
// keeps a CRLF inside a field as it was written, and strict=True makes bad quoting an error, not a
// guess. On failure the result is empty and *failure holds the reason; on success *failure is left
// alone.
QList<QStringList> readBack(const QString& path, QString* failure)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kReader), path});
    // waitForFinished is false for a python3 that didn't start as well as for one still running
    // after 30 seconds. A Python exception shows up only in the exit code.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        *failure = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
        return {};
    }
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& value : row.toArray())
            fields << value.toString();
        rows << fields;
    }
    return rows;
}

} // namespace

// Qt Test runs a slot once for each row its _data partner adds, matching the two by name, so they
// must be renamed together.
class TestCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void field_data();
    void field();
    void bytesHaveMarkAndCrlf();
    void roundTrip_data();
    void roundTrip();
    void formulaReadsBackMarked();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
    void fileIsTheUsersOnly_data();
    void fileIsTheUsersOnly();
};

void TestCsvWriter::field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "abc"
                           << "abc";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("chinese") << "保温杯 500毫升"
                             << "保温杯 500毫升";
    QTest::newRow("spaces kept bare") << " a b "
                                      << " a b ";
    QTest::newRow("comma") << "a,b"
                           << "\"a,b\"";
    QTest::newRow("quote doubled") << "say \"hi\""
                                   << "\"say \"\"hi\"\"\"";
    QTest::newRow("lone quote") << "\""
                                << "\"\"\"\"";
    QTest::newRow("line feed") << "a\nb"
                               << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    QTest::newRow("semicolon needs nothing") << "a;b"
                                             << "a;b";
    // A cell a spreadsheet would run as a formula is marked as text.
    QTest::newRow("equals sign") << "=HYPERLINK(\"http://x\")"
                                 << "\"'=HYPERLINK(\"\"http://x\"\")\"";
    // Nothing here calls for quotes, so the mark stands alone.
    QTest::newRow("plus") << "+1+1"
                          << "'+1+1";
    QTest::newRow("minus") << "-2+3"
                           << "'-2+3";
    QTest::newRow("at sign") << "@SUM(A1)"
                             << "'@SUM(A1)";
    QTest::newRow("tab") << "\t=1"
                         << "'\t=1";
    // Both rules apply: the leading CR earns the mark, and a CR anywhere earns the quotes. The
    // mark goes inside them, so it is still the first character once a reader strips the quotes.
    QTest::newRow("carriage return first") << "\r=1"
                                           << "\"'\r=1\"";
    QTest::newRow("formula with a comma") << "=1,2"
                                          << "\"'=1,2\"";
    QTest::newRow("sign inside is harmless") << "a=b-c+d@e"
                                             << "a=b-c+d@e";
    // Unlike CR, a leading LF gets quotes but no mark.
    QTest::newRow("line feed first is not a formula") << "\n=1"
                                                      << "\"\n=1\"";
    QTest::newRow("full-width equals") << "＝1"
                                       << "＝1";
}

void TestCsvWriter::field()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(CsvWriter::field(text), written);
}

void TestCsvWriter::bytesHaveMarkAndCrlf()
{
    // The LF inside a field stays a bare LF while each record ends in CRLF, and a record with no
    // fields is just the CRLF.
    const QByteArray bytes = CsvWriter::toBytes({{"名称", "a,b"}, {"x", "1\n2"}, {}});
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF"
                               "\xE5\x90\x8D\xE7\xA7\xB0,\"a,b\"\r\n"
                               "x,\"1\n2\"\r\n"
                               "\r\n"));
    // Without records the mark is still written, with no line ending after it.
    QCOMPARE(CsvWriter::toBytes({}), QByteArray("\xEF\xBB\xBF"));
}

void TestCsvWriter::roundTrip_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    // What a reader gets back: the rows, but with a CR first marked as text.
    QTest::addColumn<QList<QStringList>>("back");
    const QList<QStringList> records = {
        {"名称", "地址", "账号", "日期", "时刻", "状态"},
        {"保温杯, 500毫升", "http://t/apply.htm?id=1&a=\"b\"", "o'neil", "2024-03-10", "08:00:00",
         "申请成功"},
        {"两行\r\n标题", "http://t/a", "淘宝用户", "2024-03-09", "", "已跳过"}};
    QTest::newRow("records") << records << records;
    // Only a CR in first place is marked: "\r\n" comes back as "'\r\n", but "a\r" is unchanged.
    // The row of three empty fields must come back as three, not as an empty row.
    QTest::newRow("awkward fields")
        << QList<QStringList>{{"\"", "\"\"", ",", "\n", "\r", "\r\n", "a\r"},
                              {"", "", ""},
                              {" lead", "trail ", "a\"b,c\nd"}}
        << QList<QStringList>{{"\"", "\"\"", ",", "\n", "'\r", "'\r\n", "a\r"},
                              {"", "", ""},
                              {" lead", "trail ", "a\"b,c\nd"}};
    QTest::newRow("one field") << QList<QStringList>{{"只有一格"}}
                               << QList<QStringList>{{"只有一格"}};
}

// A formula-like title reads back as text with its mark, whole.
void TestCsvWriter::formulaReadsBackMarked()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("formula.csv"));
    // "-1" shows that even a plain negative number gets the mark, and "@x,y" needs both mark and
    // quotes.
    QVERIFY(CsvWriter::write(path, {{"=cmd|' /C calc'!A0", "http://t/a", "-1", "@x,y"}}));
    QString failure;
    QCOMPARE(readBack(path, &failure),
             (QList<QStringList>{{"'=cmd|' /C calc'!A0", "http://t/a", "'-1", "'@x,y"}}));
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestCsvWriter::roundTrip()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<QStringList>, back);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("记录.csv"));
    QString error;
    QVERIFY2(CsvWriter::write(path, rows, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Python's utf-8-sig accepts a file with or without the mark, so reading back would not notice
    // if it were missing.
    QVERIFY(file.readAll().startsWith("\xEF\xBB\xBF"));
    QString failure;
    QCOMPARE(readBack(path, &failure), back);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestCsvWriter::failedWriteIsReported_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing folder") << "no/such/folder/out.csv";
    QTest::newRow("a folder in the file's place") << "taken";
}

void TestCsvWriter::failedWriteIsReported()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Made for both rows, though only the second uses it as the target.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    QString error;
    QVERIFY(!CsvWriter::write(dir.filePath(relative), {{"a"}}, &error));
    QVERIFY(!error.isEmpty());
    // A failed write must not have removed the folder or put a file in its place.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken"))).isDir());
}

void TestCsvWriter::fileIsTheUsersOnly_data()
{
    QTest::addColumn<bool>("replacing");
    QTest::newRow("a new file") << false;
    QTest::newRow("replacing one anybody could read") << true;
}

void TestCsvWriter::fileIsTheUsersOnly()
{
    QFETCH(bool, replacing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    if (replacing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        // Set explicitly so that the starting mode doesn't depend on the umask. If the writer kept
        // the old file's mode, the group and other read bits would survive and fail the comparison
        // below.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther));
    }
    QVERIFY(CsvWriter::write(path, {{"名称"}, {"杯子"}}));
    // Qt also reports the current user's own access in the User flags, which would repeat the
    // owner's bits here. With those masked off, exactly owner read and write must remain.
    QCOMPARE(QFile::permissions(path) &
                 ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner));
}

PINDOR_TEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
