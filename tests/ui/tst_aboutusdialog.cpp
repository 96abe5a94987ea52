#include "OpenedUrls.h"
#include "TestRunner.h"
#include "XTestPointer.h"
#include "persistence/ConfigValues.h"
#include "ui/AboutUsDialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <memory>

#include "TestSupport.h"

namespace {

// The web label holds rich text. Passing it through a document drops the markup and decodes
// entities, so comparisons see what the user reads.
QString plainTextOf(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// Returns null when the window is not exposed in time. QVERIFY cannot be used here because it
// returns without a value, so each caller checks the result.
std::unique_ptr<AboutUsDialog> shownDialog()
{
    auto dialog = std::make_unique<AboutUsDialog>();
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        return nullptr;
    return dialog;
}

} // namespace

class TestAboutUsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void showsTitleAndVersion_data();
    void showsTitleAndVersion();
    void fixedTextsAndLook();
    void webSiteLinkOpensOutside_data();
    void webSiteLinkOpensOutside();
    void okHidesIt();
    void dragging_data();
    void dragging();

private:
    XTestPointer m_pointer;
};

void TestAboutUsDialog::init()
{
    // Runs before each data row too, so a title or address set by one row does not reach the next.
    G_SHOW_TITLE = QStringLiteral("PindorV5.4.2");
    G_SHOW_URL = QStringLiteral("https://pindor.example.org");
}

void TestAboutUsDialog::showsTitleAndVersion_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("version");

    // The version text runs from the first capital V to the end of the title: "PindorV5.4.2" gives
    // "V5.4.2". Without a capital V the whole title is shown.
    QTest::newRow("ends in V and number") << "PindorV5.4.2"
                                          << "程序版本:V5.4.2";
    QTest::newRow("no V at all") << "Pindor试用助手"
                                 << "程序版本:Pindor试用助手";
    QTest::newRow("lower-case v only") << "Pindor v5.4.2"
                                       << "程序版本:Pindor v5.4.2";
    // Tells the first V from the last: cutting at the last one would leave only "VIP".
    QTest::newRow("first V counts") << "Pindor V5.4 VIP"
                                    << "程序版本:V5.4 VIP";
    QTest::newRow("V at the start") << "V5"
                                    << "程序版本:V5";
    QTest::newRow("empty title") << ""
                                 << "程序版本:";
}

void TestAboutUsDialog::showsTitleAndVersion()
{
    QFETCH(QString, title);
    QFETCH(QString, version);

    G_SHOW_TITLE = title;
    AboutUsDialog dialog;
    auto* versionLabel = dialog.findChild<QLabel*>(QStringLiteral("versionLabel"));
    auto* nameLabel = dialog.findChild<QLabel*>(QStringLiteral("nameLabel"));
    QVERIFY(versionLabel && nameLabel);
    QCOMPARE(versionLabel->text(), version);
    QCOMPARE(nameLabel->text(), title);
    QCOMPARE(dialog.windowTitle(), title);
}

void TestAboutUsDialog::fixedTextsAndLook()
{
    const auto shown = shownDialog();
    QVERIFY(shown);
    AboutUsDialog& dialog = *shown;
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("sloganLabel"))->text(),
             QStringLiteral("方便 快捷 人性化"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("makerLabel"))->text(),
             QStringLiteral("开发商:Orvane"));
    QCOMPARE(plainTextOf(dialog.findChild<QLabel*>(QStringLiteral("webLabel"))->text()),
             QStringLiteral("软件官网:https://pindor.example.org"));

    const QFont nameFont = dialog.findChild<QLabel*>(QStringLiteral("nameLabel"))->font();
    QVERIFY(nameFont.bold());
    QCOMPARE(nameFont.pointSize(), 14);
    auto* slogan = dialog.findChild<QLabel*>(QStringLiteral("sloganLabel"));
    QVERIFY(slogan->font().bold());
    // The gap under the slogan must survive the style sheet's polish.
    QCOMPARE(slogan->contentsMargins(), QMargins(0, 0, 0, 40));
    const auto* version = dialog.findChild<QLabel*>(QStringLiteral("versionLabel"));
    // The margin alone does not prove the gap, so the laid-out positions are compared as well:
    // with a text height of 20, the version must start at least 60 pixels below the slogan's top.
    QVERIFY(version->y() - slogan->y() >= slogan->fontMetrics().height() + 40);

    QPushButton* ok = dialog.findChild<QPushButton*>();
    QVERIFY(ok);
    QCOMPARE(ok->text(), QStringLiteral("ok"));
    QCOMPARE(ok->size(), QSize(75, 25));

    QCOMPARE(TestSupport::shownColour(&dialog), QColor(254, 254, 254));
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
}

void TestAboutUsDialog::webSiteLinkOpensOutside_data()
{
    QTest::addColumn<QString>("url");

    QTest::newRow("plain address") << "https://pindor.example.org";
    // The ampersand has to survive the label's HTML, both in the text shown and in the address
    // opened.
    QTest::newRow("address with a query") << "https://pindor.example.org/get?from=about&v=5";
}

void TestAboutUsDialog::webSiteLinkOpensOutside()
{
    QFETCH(QString, url);

    G_SHOW_URL = url;
    // Must exist before the click, as it registers itself as handler for http and https.
    OpenedUrls opened;
    const auto dialog = shownDialog();
    QVERIFY(dialog);
    auto* label = dialog->findChild<QLabel*>(QStringLiteral("webLabel"));
    QVERIFY(label);
    QCOMPARE(plainTextOf(label->text()), QStringLiteral("软件官网:") + url);

    // The middle of the address, right of the fixed prefix.
    const QFontMetrics metrics(label->font());
    // With a left edge of 0, a prefix 80 wide and an address 200 wide, the click lands at 180.
    const int x = label->contentsRect().left() +
                  metrics.horizontalAdvance(QStringLiteral("软件官网:")) +
                  metrics.horizontalAdvance(url) / 2;
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(x, label->height() / 2));

    QTRY_COMPARE(opened.urls, QList<QUrl>{QUrl(url)});
}

void TestAboutUsDialog::okHidesIt()
{
    const auto dialog = shownDialog();
    QVERIFY(dialog);
    // Turns null if the dialog is destroyed, which the owning pointer would not notice.
    QPointer<AboutUsDialog> watched = dialog.get();
    QPushButton* ok = dialog->findChild<QPushButton*>();
    QVERIFY(ok);

    QTest::mouseClick(ok, Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    // Lets a deferred deletion take effect before the check.
    QTest::qWait(50);
    QVERIFY(watched); // hidden, not destroyed
}

void TestAboutUsDialog::dragging_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("moves");

    // The numbers are X button numbers: 1 is left, 3 is right.
    QTest::newRow("left button drags") << 1 << true;
    QTest::newRow("right button does not") << 3 << false;
}

void TestAboutUsDialog::dragging()
{
    QFETCH(int, button);
    QFETCH(bool, moves);

    QVERIFY(m_pointer.isOpen());
    const auto dialog = shownDialog();
    QVERIFY(dialog);
    dialog->activateWindow();
    QTRY_VERIFY(dialog->isActiveWindow());
    const QPoint start = dialog->pos();

    // An empty spot of the body, left of the ok button.
    const QPoint grab = dialog->mapToGlobal(QPoint(15, dialog->height() - 15));
    // A child at this spot would receive the press instead of the dialog.
    QVERIFY(dialog->childAt(dialog->mapFromGlobal(grab)) == nullptr);
    const QPoint delta(70, 45);
    m_pointer.moveTo(grab);
    m_pointer.press(button);
    // Five moves of (14, 9) add up to (70, 45); the pauses let the dialog handle each one.
    for (int step = 1; step <= 5; ++step) {
        QTest::qWait(30);
        m_pointer.moveTo(grab + delta * step / 5);
    }
    // The last move is handled while the button is still down.
    QTest::qWait(30);
    m_pointer.release(button);

    if (moves) {
        QTRY_COMPARE(dialog->pos(), start + delta);
    } else {
        // No change can be waited for here, so a wrong move gets 300 ms to show itself.
        QTest::qWait(300);
        QCOMPARE(dialog->pos(), start);
    }
}

PINDOR_TEST_MAIN(TestAboutUsDialog)
#include "tst_aboutusdialog.moc"
