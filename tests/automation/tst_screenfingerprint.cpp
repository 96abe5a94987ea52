// The fast change test's fingerprint: which tiles of a picture changed.
#include "TestRunner.h"
#include "automation/ScreenFingerprint.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

constexpr int kTile = ScreenFingerprint::kTileSize;

// A picture with detail everywhere, so that no two tiles look alike.
QImage noisyPicture(int width, int height)
{
    // A pixel's colour depends on x and y alone, so pictures of different sizes agree wherever
    // they overlap.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) & 0xff, (y * 13) & 0xff, (x ^ y) & 0xff));
    }
    return image;
}

} // namespace

class TestScreenFingerprint : public QObject
{
    Q_OBJECT

private slots:
    void tileCount_data();
    void tileCount();
    void changedTiles_data();
    void changedTiles();
    void otherFormatsCountAsTheirPixels();
    void nullAndSizeChanges();
};

void TestScreenFingerprint::tileCount_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("tiles");
    QTest::newRow("whole tiles") << QSize(4 * kTile, 2 * kTile) << 8;
    // A partial tile counts as one: 4 columns and a pixel make 5, 2 rows and 3 pixels make 3, and
    // 5 * 3 = 15.
    QTest::newRow("partial column and row") << QSize(4 * kTile + 1, 2 * kTile + 3) << 15;
    QTest::newRow("smaller than a tile") << QSize(3, 2) << 1;
    QTest::newRow("watched rectangle") << QSize(1300, 845) << 82 * 53;
}

void TestScreenFingerprint::tileCount()
{
    QFETCH(QSize, size);
    QFETCH(int, tiles);
    const ScreenFingerprint print(noisyPicture(size.width(), size.height()));
    QCOMPARE(print.tileCount(), tiles);
    QVERIFY(!print.isNull());
}

void TestScreenFingerprint::changedTiles_data()
{
    QTest::addColumn<QRect>("painted");
    QTest::addColumn<int>("changed");
    QTest::newRow("nothing") << QRect() << 0;
    QTest::newRow("one pixel") << QRect(5, 5, 1, 1) << 1;
    // In the 100 by 50 picture the last tile starts at (96, 48) and holds 4 by 2 pixels; this is
    // its far corner.
    QTest::newRow("last pixel of a partial tile") << QRect(99, 49, 1, 1) << 1;
    QTest::newRow("across a tile edge") << QRect(kTile - 1, 0, 2, 1) << 2;
    QTest::newRow("four tiles at a corner") << QRect(kTile - 1, kTile - 1, 2, 2) << 4;
    QTest::newRow("a panel") << QRect(0, 0, 3 * kTile, 2 * kTile) << 6;
}

void TestScreenFingerprint::changedTiles()
{
    QFETCH(QRect, painted);
    QFETCH(int, changed);
    const QImage before = noisyPicture(100, 50);
    QImage after = before.copy();
    if (!painted.isNull()) {
        QPainter painter(&after);
        painter.fillRect(painted, QColor(1, 2, 3));
    }
    const ScreenFingerprint first(before);
    const ScreenFingerprint second(after);
    QCOMPARE(second.changedTiles(first), changed);
    QCOMPARE(first.changedTiles(second), changed);
}

void TestScreenFingerprint::otherFormatsCountAsTheirPixels()
{
    const QImage picture = noisyPicture(64, 64);
    const ScreenFingerprint rgb32(picture);
    QCOMPARE(ScreenFingerprint(picture.convertToFormat(QImage::Format_ARGB32)).changedTiles(rgb32),
             0);
    QImage other = picture.convertToFormat(QImage::Format_RGB888);
    other.setPixel(40, 40, qRgb(0, 0, 0));
    QCOMPARE(ScreenFingerprint(other).changedTiles(rgb32), 1);
}

// A failed capture differs from any picture everywhere, as a failed capture
// counted as a change in the written test.
void TestScreenFingerprint::nullAndSizeChanges()
{
    const ScreenFingerprint picture(noisyPicture(4 * kTile, 4 * kTile));
    const ScreenFingerprint none{QImage()};
    QVERIFY(none.isNull());
    QCOMPARE(none.changedTiles(picture), 16);
    QCOMPARE(picture.changedTiles(none), 16);
    QCOMPARE(none.changedTiles(ScreenFingerprint()), 0);
    const ScreenFingerprint wider(noisyPicture(5 * kTile, 4 * kTile));
    QCOMPARE(wider.changedTiles(picture), 20);
}

PINDOR_TEST_GUILESS_MAIN(TestScreenFingerprint)
#include "tst_screenfingerprint.moc"
