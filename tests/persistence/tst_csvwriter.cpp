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

QList<QStringList> readBack(const QString& path, QString* failure)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kReader), path});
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

class TestCsvWriter : public QObject
{
    Q_OBJECT

private slots:
    void field_data();
    void field();
    void bytesHaveMarkAndCrlf();
    void roundTrip_data();
    void roundTrip();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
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
}

void TestCsvWriter::field()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(CsvWriter::field(text), written);
}

void TestCsvWriter::bytesHaveMarkAndCrlf()
{
    const QByteArray bytes = CsvWriter::toBytes({{"名称", "a,b"}, {"x", "1\n2"}, {}});
    QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF"
                               "\xE5\x90\x8D\xE7\xA7\xB0,\"a,b\"\r\n"
                               "x,\"1\n2\"\r\n"
                               "\r\n"));
    QCOMPARE(CsvWriter::toBytes({}), QByteArray("\xEF\xBB\xBF"));
}

void TestCsvWriter::roundTrip_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("records") << QList<QStringList>{
        {"名称", "地址", "账号", "日期", "时刻", "状态"},
        {"保温杯, 500毫升", "http://t/apply.htm?id=1&a=\"b\"", "o'neil", "2024-03-10", "08:00:00",
         "申请成功"},
        {"两行\r\n标题", "http://t/a", "淘宝用户", "2024-03-09", "", "已跳过"}};
    QTest::newRow("awkward fields") << QList<QStringList>{
        {"\"", "\"\"", ",", "\n", "\r", "\r\n"}, {"", "", ""}, {" lead", "trail ", "a\"b,c\nd"}};
    QTest::newRow("one field") << QList<QStringList>{{"只有一格"}};
}

void TestCsvWriter::roundTrip()
{
    QFETCH(QList<QStringList>, rows);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("记录.csv"));
    QString error;
    QVERIFY2(CsvWriter::write(path, rows, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("\xEF\xBB\xBF"));
    QString failure;
    QCOMPARE(readBack(path, &failure), rows);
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
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    QString error;
    QVERIFY(!CsvWriter::write(dir.filePath(relative), {{"a"}}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("taken"))).isDir());
}

QTEST_GUILESS_MAIN(TestCsvWriter)
#include "tst_csvwriter.moc"
