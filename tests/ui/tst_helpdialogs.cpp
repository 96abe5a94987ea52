#include "OpenedUrls.h"
#include "TestRunner.h"
#include "ui/HelpBrowser.h"
#include "ui/ResellerDialog.h"
#include "ui/UsageHelpDialog.h"

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <functional>
#include <memory>

using DialogFactory = std::function<QDialog*()>;
// Makes the factory usable as a test data column, so a row can hold the way to build a dialog
// instead of a dialog shared between runs.
Q_DECLARE_METATYPE(DialogFactory)

#include "TestSupport.h"

namespace {

// A page that cannot be opened gives a null string, so callers must check for expected content
// before they trust a comparison.
QString pageText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Runs the HTML through the same kind of document the browser uses, so white space, entities and
// paragraph breaks come out alike on both sides of the comparison.
QString plainTextOf(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// The browser keeps a picture as the file's bytes or, once painted, decoded.
QImage imageOf(const QVariant& data)
{
    // The bytes still have to be decoded, and fromData finds the format from their content. A
    // missing resource arrives as an invalid variant and ends in the default branch as a null
    // image, which the caller reports as a failure.
    switch (data.typeId()) {
    case QMetaType::QImage:
        return data.value<QImage>();
    case QMetaType::QPixmap:
        return data.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
        return QImage::fromData(data.toByteArray());
    default:
        return QImage();
    }
}

QStringList imageSources(const QString& html)
{
    // Matches only double-quoted sources, and [^>]* keeps the search inside one tag: <IMG alt="a"
    // src="x.gif"> gives x.gif. Sources come back in page order with repeats kept.
    static const QRegularExpression img(QStringLiteral("<img\\b[^>]*\\bsrc\\s*=\\s*\"([^\"]*)\""),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList sources;
    for (const QRegularExpressionMatch& match : img.globalMatch(html))
        sources.append(match.captured(1));
    return sources;
}

// The first anchor that points at `href`, as a cursor range; null if none.
QTextCursor anchorRange(QTextDocument* document, const QString& href)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A block is split into fragments wherever the character format changes, so a link with
        // mixed formatting is several fragments and only its first one is returned.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor() && fragment.charFormat().anchorHref() == href) {
                QTextCursor cursor(document);
                // The first setPosition drops the anchor at the link's start; the second moves
                // only the position, which leaves the link's text selected.
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(),
                                   QTextCursor::KeepAnchor);
                return cursor;
            }
        }
    }
    return QTextCursor();
}

// The middle of the anchor's first line, in viewport coordinates.
QPoint anchorPoint(QTextBrowser* browser, const QTextCursor& range)
{
    QTextCursor edge(range);
    edge.setPosition(range.selectionStart());
    const QRect start = browser->cursorRect(edge);
    edge.setPosition(range.selectionEnd());
    const QRect end = browser->cursorRect(edge);
    // A link on one line from x 40 to x 100 is clicked at 70. If it wraps, its end lies on a lower
    // line and says nothing about the first, so the point is taken 2 pixels right of the start, at
    // 42.
    const int right = end.top() == start.top() ? end.left() : start.left() + 4;
    return QPoint((start.left() + right) / 2, start.center().y());
}

// The caller owns the dialog. A window that never becomes exposed is destroyed here and reported
// as null, so each test verifies the pointer before using it.
std::unique_ptr<QDialog> showDialog(const DialogFactory& create)
{
    std::unique_ptr<QDialog> dialog(create());
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        return nullptr;
    return dialog;
}

} // namespace

class TestHelpDialogs : public QObject
{
    Q_OBJECT

private slots:
    void dialogShowsItsPage_data();
    void dialogShowsItsPage();
    void pageImagesAreResources_data();
    void pageImagesAreResources();
    void linkOpensOutsideWithoutNavigating_data();
    void linkOpensOutsideWithoutNavigating();
    void missingPageLeavesBrowserEmpty();
};

void TestHelpDialogs::dialogShowsItsPage_data()
{
    QTest::addColumn<DialogFactory>("create");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("phrase");

    QTest::newRow("usage") << DialogFactory([] { return new UsageHelpDialog; })
                           << QStringLiteral(":/html/explain.html") << QSize(506, 440)
                           << QStringLiteral("多账户自动试用方法");
    QTest::newRow("resellers") << DialogFactory([] { return new ResellerDialog; })
                               << QStringLiteral(":/html/daili.html") << QSize(424, 274)
                               << QStringLiteral("800100200");
}

void TestHelpDialogs::dialogShowsItsPage()
{
    QFETCH(DialogFactory, create);
    QFETCH(QString, page);
    QFETCH(QSize, size);
    QFETCH(QString, phrase);

    const auto dialog = showDialog(create);
    QVERIFY(dialog);
    auto* browser = dialog->findChild<QTextBrowser*>();
    QVERIFY(browser);

    const QString expected = plainTextOf(pageText(page));
    // Without this check a page missing from the resources would pass, as both sides of the next
    // comparison would be empty.
    QVERIFY(expected.contains(phrase));
    QCOMPARE(browser->toPlainText(), expected);
    // The browser must not follow links by itself; linkOpensOutsideWithoutNavigating checks where
    // they go instead.
    QVERIFY(!browser->openLinks());
    // No frame around the page: its text reaches the browser's edges.
    QCOMPARE(browser->frameWidth(), 0);

    QCOMPARE(dialog->size(), size);
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(dialog->minimumSize(), size);
    QCOMPARE(dialog->maximumSize(), size);
    QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(TestSupport::shownColour(dialog.get()), QColor(255, 255, 255));
    QVERIFY(!dialog->isModal());

    // Every picture the page shows must reach the browser as an image.
    for (const QString& source : imageSources(pageText(page))) {
        // Asks the browser's own document, by the name written in the page, so this covers the
        // loading path the dialog uses and not just the presence of the file.
        const QVariant data = browser->document()->resource(QTextDocument::ImageResource, source);
        QVERIFY2(!imageOf(data).isNull(), qPrintable(source));
    }
}

void TestHelpDialogs::pageImagesAreResources_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("images");

    // An empty list is a real expectation: this page must contain no pictures.
    QTest::newRow("usage") << QStringLiteral(":/html/explain.html") << QStringList();
    QTest::newRow("resellers") << QStringLiteral(":/html/daili.html")
                               << QStringList{QStringLiteral(":/html/qq.gif")};
    QTest::newRow("account sync") << QStringLiteral(":/html/gaoji_jieshao.html")
                                  << QStringList{QStringLiteral(":/html/gaoji.jpg")};
    QTest::newRow("button positions")
        << QStringLiteral(":/html/shou_exp.html")
        << QStringList{QStringLiteral(":/html/shou1.jpg"), QStringLiteral(":/html/shou2.jpg")};
    QTest::newRow("pointer walk") << QStringLiteral(":/html/zhi_exp.html")
                                  << QStringList{QStringLiteral(":/html/zhi1.jpg"),
                                                 QStringLiteral(":/html/zhi2.jpg")};
}

void TestHelpDialogs::pageImagesAreResources()
{
    QFETCH(QString, page);
    QFETCH(QStringList, images);

    // The raw bytes are kept, not just the decoded text, because the encoding check below needs
    // both. A failed open gives an empty array, which the next line reports with the page's path.
    const QByteArray bytes = [&] {
        QFile file(page);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY2(!bytes.isEmpty(), qPrintable(page));
    const QString html = QString::fromUtf8(bytes);
    QCOMPARE(html.toUtf8(), bytes); // valid UTF-8, nothing replaced
    // Four Han characters in a row show that the page still holds readable Chinese text; valid
    // UTF-8 alone would not prove that.
    QVERIFY(html.contains(QRegularExpression(QStringLiteral("\\p{Han}{4}"))));

    const QStringList sources = imageSources(html);
    // Compares order and number too, so a picture added to a page must also be added to its row.
    QCOMPARE(sources, images);
    for (const QString& source : sources) {
        // Sources must be full resource paths, because the browser's source URL stays empty and
        // gives no base for a relative name.
        QVERIFY2(source.startsWith(QStringLiteral(":/html/")), qPrintable(source));
        QVERIFY2(QFile::exists(source), qPrintable(source));
        // A file can exist and still not be a picture, so it is decoded as well.
        QVERIFY2(!QImage(source).isNull(), qPrintable(source));
    }
}

void TestHelpDialogs::linkOpensOutsideWithoutNavigating_data()
{
    QTest::addColumn<DialogFactory>("create");
    QTest::addColumn<QString>("href");

    QTest::newRow("usage: web site") << DialogFactory([] { return new UsageHelpDialog; })
                                     << QStringLiteral("https://pindor.example.org");
    QTest::newRow("resellers: chat")
        << DialogFactory([] { return new ResellerDialog; })
        << QStringLiteral("https://wpa.qq.com/msgrd?v=3&uin=800100200&site=qq&menu=yes");
}

void TestHelpDialogs::linkOpensOutsideWithoutNavigating()
{
    QFETCH(DialogFactory, create);
    QFETCH(QString, href);

    // Created before the dialog so that it is already in place when the click comes.
    OpenedUrls opened;
    const auto dialog = showDialog(create);
    QVERIFY(dialog);
    auto* browser = dialog->findChild<QTextBrowser*>();
    QVERIFY(browser);
    const QString before = browser->toPlainText();

    const QTextCursor range = anchorRange(browser->document(), href);
    QVERIFY2(!range.isNull(), qPrintable(href));
    // Puts a bare caret at the link's start, so that the scrolling below brings the link into view
    // without selecting its text.
    QTextCursor start(range);
    start.clearSelection();
    browser->setTextCursor(start);
    browser->ensureCursorVisible();
    // Must follow the scrolling: cursorRect gives viewport coordinates, which change when the page
    // moves.
    const QPoint at = anchorPoint(browser, range);
    QVERIFY(browser->viewport()->rect().contains(at));
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    // The list must hold this one address exactly, so a link opened twice fails as well.
    QTRY_COMPARE(opened.urls, QList<QUrl>{QUrl(href)});
    // Following the link inside the browser would set a source or replace the text; both must be
    // unchanged.
    QCOMPARE(browser->source(), QUrl());
    QCOMPARE(browser->toPlainText(), before);
}

void TestHelpDialogs::missingPageLeavesBrowserEmpty()
{
    HelpBrowser browser(QStringLiteral(":/html/no_such_page.html"));
    QVERIFY(browser.toPlainText().isEmpty());
    QVERIFY(HelpBrowser::readPage(QStringLiteral(":/html/no_such_page.html")).isNull());
}

PINDOR_TEST_MAIN(TestHelpDialogs)
#include "tst_helpdialogs.moc"
