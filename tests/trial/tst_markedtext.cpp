// The one rule for text between two markers of a page.
#include "TestRunner.h"
#include "trial/MarkedText.h"

#include <QtTest>

class TestMarkedText : public QObject
{
    Q_OBJECT

private slots:
    void between_data();
    void between();
};

void TestMarkedText::between_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString line = QStringLiteral(">颜色:");
    QTest::newRow("attribute line") << line << "</li>"
                                    << "<li>颜色:红色</li>"
                                    << "红色";
    QTest::newRow("first start") << line << "</li>"
                                 << "<li>颜色:红</li><li>颜色:蓝</li>"
                                 << "红";
    QTest::newRow("end searched from the start") << line << "</li>"
                                                 << "<li>尺码:M</li><li>颜色:红</li>"
                                                 << "红";
    QTest::newRow("value kept as it is") << line << "</li>"
                                         << "<li>颜色:&nbsp; 红 </li>"
                                         << "&nbsp; 红 ";
    QTest::newRow("title") << "<span class=\"current\">"
                           << "</span>"
                           << "<b>x</span><span class=\"current\">Pindor 杯</span>"
                           << "Pindor 杯";
    QTest::newRow("empty value") << line << "</li>"
                                 << "<li>颜色:</li>"
                                 << "";
    QTest::newRow("no start") << line << "</li>"
                              << "<li>尺码:M</li>"
                              << "";
    QTest::newRow("no end") << line << "</li>"
                            << "<li>颜色:红"
                            << "";
    QTest::newRow("end only before the start") << line << "</li>"
                                               << "</li><li>颜色:红"
                                               << "";
    QTest::newRow("end inside the start") << "<a></li>"
                                          << "</li>"
                                          << "<a></li>"
                                          << "";
    QTest::newRow("empty text") << line << "</li>"
                                << ""
                                << "";
    QTest::newRow("same marker twice") << "|"
                                       << "|"
                                       << "a|b|c"
                                       << "b";
    QTest::newRow("case matters") << "<a>"
                                  << "</a>"
                                  << "<A>val</A>"
                                  << "";
}

void TestMarkedText::between()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    bool ok = expected.isEmpty();
    QCOMPARE(MarkedText::between(&ok, start, end, text), expected);
    QCOMPARE(ok, !expected.isEmpty());
}

PINDOR_TEST_APPLESS_MAIN(TestMarkedText)

#include "tst_markedtext.moc"
