// The pictures compiled into the program: every path the windows load.
#include "TestRunner.h"
#include <QImage>
#include <QTest>

class TestImages : public QObject
{
    Q_OBJECT

private slots:
    void loads_data();
    void loads();
};

void TestImages::loads_data()
{
    QTest::addColumn<QString>("path");
    // An empty size: any size will do.
    QTest::addColumn<QSize>("size");
    // Each name fills the %1 and also labels its row: "set" loads :/image/title/set.png.
    for (const char* name : {"explain", "daili", "set", "jiang", "about", "gaofun"})
        QTest::newRow(name) << QStringLiteral(":/image/title/%1.png").arg(name) << QSize(32, 32);
    // The sprites hold four frames side by side, so the widths must divide by four: 132 gives 33
    // and 188 gives 47.
    QTest::newRow("minimise sprite") << ":/image/sysButton/min_button.png" << QSize(132, 22);
    QTest::newRow("close sprite") << ":/image/sysButton/close_button.png" << QSize(188, 22);
    QTest::newRow("about image") << ":/image/soft.png" << QSize();
    QTest::newRow("laugh") << ":/image/sysButton/Laugh.png" << QSize();
    QTest::newRow("sad") << ":/image/sysButton/Sad.png" << QSize();
    // Shown beside the text of a 180 x 34 tab button.
    for (const char* name : {"find", "return", "answer"})
        QTest::newRow(name) << QStringLiteral(":/image/content/%1.png").arg(name) << QSize();
}

void TestImages::loads()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    // Every picture listed needs an alpha channel, even where its size is free.
    QVERIFY(image.hasAlphaChannel());
    // A default QSize is -1 x -1 and so not valid, which skips the comparison for those rows.
    if (size.isValid())
        QCOMPARE(image.size(), size);
    // Only the tab icons are held to 40 x 30, which keeps them below the button's height of 34.
    if (path.contains("/content/"))
        QVERIFY(image.width() <= 40 && image.height() <= 30);
}

PINDOR_TEST_MAIN(TestImages)
#include "tst_images.moc"
