// ScreenCapture and the clicker's captureSize against a real X server.
#include "TestRunner.h"
#include "automation/Clicker.h"
#include "automation/ScreenCapture.h"
#include "platform/Platform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>
#include <QtEndian>

#include "TestSupport.h"

#include <memory>

namespace {

// In each of these colours red, green and blue all differ, so a capture that swaps channels cannot
// pass. With red and blue exchanged, kRed would read 30, 20, 230, which is not kBlue either.
const QColor kRed(230, 20, 30);
const QColor kBlue(20, 40, 220);
const QColor kGreen(30, 200, 60);

// Asks the platform layer directly, without CScreenCapture, so a test can wait for the screen to
// settle independently of the class it checks. Pixels arrive blue first, hence the indexes 2, 1,
// 0. The capture must succeed, because a failed one has no pixels to index.
QColor screenPixel(int x, int y)
{
    const platform::ScreenImage image = platform::instance().captureScreen({x, y, 1, 1});
    return QColor(image.pixels[2], image.pixels[1], image.pixels[0]);
}

// Blue, green, red and a zero byte.
QByteArray storedPixel(const QColor& colour)
{
    const char bytes[] = {char(colour.blue()), char(colour.green()), char(colour.red()), 0};
    // The length is given because the last byte is zero; without it the array would end at the
    // first zero. kRed becomes 30, 20, 230, 0.
    return QByteArray(bytes, 4);
}

// Any size other than 2 is read as four bytes. The caller must make sure the bytes are there.
// Reading through qFromLittleEndian also copes with header fields that do not start on a multiple
// of four, such as the file size at offset 2.
quint32 field(const QByteArray& bytes, int offset, int size)
{
    const auto* at = reinterpret_cast<const uchar*>(bytes.constData()) + offset;
    return size == 2 ? qFromLittleEndian<quint16>(at) : qFromLittleEndian<quint32>(at);
}

QString imagePath(const QString& name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/image/%1.png").arg(name);
}

} // namespace

// These tests put real windows on a real screen and compare what is captured with known colours.
// Most picture tests call showStripes first, and cleanup takes the windows down again. The screen
// must be 1280 by 800 and nothing else may cover the windows or change while a test runs, since
// several tests compare two captures taken one after the other.
class TestScreenCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void bmpHeader_data();
    void bmpHeader();
    void nothingHeldBeforeGrab();
    void rowsAreStoredBottomUp();
    void captureImageDecodesAndReleases();
    void offScreenPartsAreBlack_data();
    void offScreenPartsAreBlack();
    void emptyRectangleGivesNothing_data();
    void emptyRectangleGivesNothing();

    void takeImageMatchesTheDecodedBitmap();
    void captureSizeReplacesTheNamedFile();
    void captureSizeWithoutNameWritesNothing();
    void captureSizeKeepsMeasuringWhenTheFileFails();
    void captureSizeOfNothingIsZero();
    void failedCaptureGivesNothing();

private:
    void showStripes();

    // Held as members so that the windows stay on the screen after showStripes returns.
    std::unique_ptr<QWidget> m_upper;
    std::unique_ptr<QWidget> m_lower;
};

void TestScreenCapture::initTestCase()
{
    // Start-up makes this folder beside the program.
    QVERIFY(QDir(QCoreApplication::applicationDirPath()).mkpath(QStringLiteral("image")));
}

// Qt Test runs this after each test function and each data row, including failed ones, so no
// stripe is left over the next test's area. Resetting is harmless where no window was opened.
void TestScreenCapture::cleanup()
{
    m_upper.reset();
    m_lower.reset();
}

// Red above y = 150, blue below it, around x = 100..300.
void TestScreenCapture::showStripes()
{
    m_upper = TestSupport::colouredWindow(QRect(100, 100, 200, 50), kRed);
    m_lower = TestSupport::colouredWindow(QRect(100, 150, 200, 50), kBlue);
    // An exposed window may not have its colour on the screen yet, so the pixel checks below keep
    // polling until each stripe can really be captured.
    QVERIFY(QTest::qWaitForWindowExposed(m_upper.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_lower.get()));
    QTRY_COMPARE(screenPixel(150, 120), kRed);
    QTRY_COMPARE(screenPixel(150, 180), kBlue);
}

void TestScreenCapture::bmpHeader_data()
{
    QTest::addColumn<QRect>("area");
    QTest::newRow("one pixel") << QRect(0, 0, 1, 1);
    QTest::newRow("three by two") << QRect(10, 20, 3, 2);
    QTest::newRow("odd width") << QRect(33, 7, 17, 5);
    // Just 10 by 10 pixels of this area lie on the screen, yet the header must still give the full
    // 20 by 30.
    QTest::newRow("partly off the screen") << QRect(1270, 790, 20, 30);
}

void TestScreenCapture::bmpHeader()
{
    QFETCH(QRect, area);
    ScreenCapture capture(nullptr, area.x(), area.y(), area.width(), area.height());
    capture.grabScreen();
    const QByteArray bytes = capture.toBmpBytes();

    const int stride = area.width() * 4;
    const int fileSize = 54 + stride * area.height();
    QCOMPARE(bytes.size(), fileSize);
    QCOMPARE(bytes.left(2), QByteArray("BM"));

    struct Field
    {
        const char* name;
        int offset;
        int size;
        quint32 value;
    };
    const Field fields[] = {
        {"file size", 2, 4, quint32(fileSize)},
        {"reserved", 6, 4, 0},
        {"pixel offset", 10, 4, 54},
        {"info header size", 14, 4, 40},
        {"width", 18, 4, quint32(area.width())},
        {"height", 22, 4, quint32(area.height())},
        {"planes", 26, 2, 1},
        {"bits per pixel", 28, 2, 32},
        {"compression", 30, 4, 0},
        {"image size", 34, 4, 0},
        {"horizontal resolution", 38, 4, 0},
        {"vertical resolution", 42, 4, 0},
        {"colours used", 46, 4, 0},
        {"colours important", 50, 4, 0},
    };
    for (const Field& f : fields)
        QVERIFY2(field(bytes, f.offset, f.size) == f.value, f.name);
}

void TestScreenCapture::nothingHeldBeforeGrab()
{
    ScreenCapture capture(nullptr, 0, 0, 10, 10);
    QVERIFY(capture.toBmpBytes().isEmpty());
}

void TestScreenCapture::rowsAreStoredBottomUp()
{
    showStripes();
    const QRect area(150, 140, 4, 20);
    ScreenCapture capture(nullptr, area.x(), area.y(), area.width(), area.height());
    capture.grabScreen();
    const QByteArray bytes = capture.toBmpBytes();
    const platform::ScreenImage screen =
        platform::instance().captureScreen({area.x(), area.y(), area.width(), area.height()});

    const int stride = area.width() * 4;
    QCOMPARE(bytes.size(), 54 + stride * area.height());
    for (int row = 0; row < area.height(); ++row) {
        const QByteArray stored = bytes.mid(54 + row * stride, stride);
        const auto* top = screen.pixels.data() + (area.height() - 1 - row) * stride;
        QCOMPARE(stored, QByteArray(reinterpret_cast<const char*>(top), stride));
    }
    // The first row stored is the bottom one.
    QCOMPARE(bytes.mid(54, 4), storedPixel(kBlue));
    QCOMPARE(bytes.right(4), storedPixel(kRed));
}

void TestScreenCapture::captureImageDecodesAndReleases()
{
    showStripes();
    ScreenCapture capture(nullptr, 150, 140, 4, 20);
    const QImage image = capture.captureImage();
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(4, 20));
    QCOMPARE(image.pixelColor(0, 0), kRed);
    QCOMPARE(image.pixelColor(3, 9), kRed);
    QCOMPARE(image.pixelColor(0, 10), kBlue);
    QCOMPARE(image.pixelColor(3, 19), kBlue);
    QVERIFY(capture.toBmpBytes().isEmpty());
}

// The measuring path skips the bitmap round trip; its PNG must not differ.
void TestScreenCapture::takeImageMatchesTheDecodedBitmap()
{
    showStripes();
    ScreenCapture capture(nullptr, 90, 90, 230, 120);
    const QImage decoded = capture.captureImage();
    const QImage taken = capture.takeImage();
    QCOMPARE(taken.format(), decoded.format());
    QCOMPARE(taken, decoded);
    auto png = [](const QImage& image) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return buffer.data();
    };
    QCOMPARE(png(taken), png(decoded));
    QVERIFY(capture.toBmpBytes().isEmpty());
}

void TestScreenCapture::offScreenPartsAreBlack_data()
{
    QTest::addColumn<QRect>("area");
    QTest::newRow("over the bottom right corner") << QRect(1230, 760, 100, 80);
    QTest::newRow("over the top left corner") << QRect(-40, -30, 100, 80);
    QTest::newRow("the watched rectangle") << QRect(0, 0, 1300, 845);
}

void TestScreenCapture::offScreenPartsAreBlack()
{
    QFETCH(QRect, area);
    const QRect screen(0, 0, 1280, 800);
    auto cover = TestSupport::colouredWindow(screen, kGreen);
    QVERIFY(QTest::qWaitForWindowExposed(cover.get()));
    QTRY_COMPARE(screenPixel(1279, 799), kGreen);
    QTRY_COMPARE(screenPixel(0, 0), kGreen);

    ScreenCapture capture(nullptr, area.x(), area.y(), area.width(), area.height());
    const QImage image = capture.captureImage();
    QCOMPARE(image.size(), area.size());
    for (int y = 0; y < area.height(); y += 5) {
        for (int x = 0; x < area.width(); x += 5) {
            const bool onScreen = screen.contains(area.topLeft() + QPoint(x, y));
            const QColor expected = onScreen ? kGreen : QColor(Qt::black);
            if (image.pixelColor(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
}

void TestScreenCapture::emptyRectangleGivesNothing_data()
{
    QTest::addColumn<QRect>("area");
    QTest::newRow("no width") << QRect(0, 0, 0, 10);
    QTest::newRow("no height") << QRect(0, 0, 10, 0);
    QTest::newRow("negative width") << QRect(0, 0, -5, 10);
}

void TestScreenCapture::emptyRectangleGivesNothing()
{
    QFETCH(QRect, area);
    ScreenCapture capture(nullptr, area.x(), area.y(), area.width(), area.height());
    capture.grabScreen();
    QVERIFY(capture.toBmpBytes().isEmpty());
    QVERIFY(capture.captureImage().isNull());
}

void TestScreenCapture::captureSizeReplacesTheNamedFile()
{
    showStripes();
    const QString path = imagePath(QStringLiteral("capturetest"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("an older capture");
    old.close();

    Clicker clicker;
    const int length = clicker.captureSize(100, 100, 200, 100, QStringLiteral("capturetest"));
    QVERIFY(length > 0);
    QCOMPARE(QFileInfo(path).size(), qint64(length));

    const QImage saved(path);
    QCOMPARE(saved.size(), QSize(200, 100));
    QCOMPARE(saved.pixelColor(10, 10), kRed);
    QCOMPARE(saved.pixelColor(10, 90), kBlue);
    // The length is that of the standard writer at its default level.
    QBuffer again;
    again.open(QIODevice::ReadWrite);
    QVERIFY(saved.convertToFormat(QImage::Format_RGB32).save(&again, "PNG"));
    QCOMPARE(again.size(), qint64(length));
    QFile::remove(path);
}

void TestScreenCapture::captureSizeWithoutNameWritesNothing()
{
    showStripes();
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/image"));
    QFile::remove(folder.filePath(QStringLiteral(".png")));
    const QStringList before = folder.entryList(QDir::Files);
    Clicker clicker;
    QVERIFY(clicker.captureSize(100, 100, 200, 100, QString()) > 0);
    QCOMPARE(folder.entryList(QDir::Files), before);
}

void TestScreenCapture::captureSizeKeepsMeasuringWhenTheFileFails()
{
    showStripes();
    // A folder where the file must go makes the write fail.
    const QString path = imagePath(QStringLiteral("blockedcapture"));
    QVERIFY(QDir().mkpath(path));
    Clicker clicker;
    const int unnamed = clicker.captureSize(100, 100, 200, 100, QString());
    QCOMPARE(clicker.captureSize(100, 100, 200, 100, QStringLiteral("blockedcapture")), unnamed);
    QVERIFY(QFileInfo(path).isDir());
    QVERIFY(QDir(path).removeRecursively());
}

void TestScreenCapture::captureSizeOfNothingIsZero()
{
    const QString path = imagePath(QStringLiteral("emptycapture"));
    QFile::remove(path);
    Clicker clicker;
    QCOMPARE(clicker.captureSize(0, 0, 0, 845, QStringLiteral("emptycapture")), 0);
    QVERIFY(!QFile::exists(path));
}

// A capture that fails gives no picture, never a black one that the change
// test would then compare.
void TestScreenCapture::failedCaptureGivesNothing()
{
    const QByteArray display = qgetenv("DISPLAY");
    auto restore = qScopeGuard([&] { qputenv("DISPLAY", display); });
    qputenv("DISPLAY", ":65000");

    const platform::ScreenImage image = platform::instance().captureScreen({0, 0, 40, 30});
    QCOMPARE(image.width, 0);
    QCOMPARE(image.height, 0);
    QVERIFY(image.pixels.empty());
    ScreenCapture capture(nullptr, 0, 0, 40, 30);
    QVERIFY(capture.captureImage().isNull());
    Clicker clicker;
    QCOMPARE(clicker.captureSize(0, 0, 40, 30, QString()), 0);
}

PINDOR_TEST_MAIN(TestScreenCapture)
#include "tst_screencapture.moc"
