// The automatic walk's next list page: a chosen category at the page after
// the one it was last walked at.
#include "TestRunner.h"
#include "TrialTestTools.h"
#include "app/Globals.h"
#include "trial/CategoryDraw.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

// Checks how a list address is built from the template in G_MAIN_MOURL and one entry of
// G_DEIDLIST. Each test fills these two globals before it constructs a draw, then calls next() and
// compares the address with the entry reported through the pointer. The page number in the address
// comes from counts held inside the draw object, as does the set of ended categories, so two draws
// over the same globals do not disturb each other.
class TestCategoryDraw : public QObject
{
    Q_OBJECT

private slots:
    void next_data();
    void next();
    void drawsFromTheSeededGenerator();
    void nothingChosen();
    void historyBelongsToOneDraw();
    void endedCategoriesAreTheWalksOwn();
};

void TestCategoryDraw::next_data()
{
    QTest::addColumn<QString>("categoryTemplate");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("picks");
    QTest::addColumn<QString>("url");

    const QString delivered =
        QStringLiteral("https://try.taobao.com/list.htm?catid=100&spm=pindor.trial#!/search/"
                       "?o_cat_id=%speid%&page=%pageid%&tab=0&anchor=true");
    // With a single entry chosen, every pick lands on it, so the number of picks is also the page
    // expected in the address.
    QTest::newRow("third pick, page 3")
        << delivered << "台灯&71001" << 3
        << "https://try.taobao.com/list.htm?catid=100&spm=pindor.trial#!/search/"
           "?o_cat_id=71001&page=3&tab=0&anchor=true";
    QTest::newRow("first pick of a group")
        << delivered << "数码家电&71002" << 1
        << "https://try.taobao.com/list.htm?catid=100&spm=pindor.trial#!/search/"
           "?o_cat_id=71002&page=1&tab=0&anchor=true";
    // Without an "&" the whole entry serves as the id.
    QTest::newRow("entry without &") << "o=%speid%&p=%pageid%"
                                     << "71003" << 2 << "o=71003&p=2";
    QTest::newRow("only the id in the template")
        << "http://h/list.htm#!/search/?o_cat_id=%speid%"
        << "甲&71004" << 2 << "http://h/list.htm#!/search/?o_cat_id=71004";
    QTest::newRow("only the page in the template")
        << "http://h/list.htm#!/search/?page=%pageid%"
        << "乙&71005" << 3 << "http://h/list.htm#!/search/?page=3";
    QTest::newRow("every placeholder replaced") << "%speid%/%pageid%/%speid%-%pageid%"
                                                << "丙&71006" << 2 << "71006/2/71006-2";
}

void TestCategoryDraw::next()
{
    QFETCH(QString, categoryTemplate);
    QFETCH(QString, chosen);
    QFETCH(int, picks);
    QFETCH(QString, url);

    CategoryDraw draw;
    QString current;
    QString last;
    for (int i = 0; i < picks; ++i)
        last = draw.next({chosen}, categoryTemplate, &current);
    QCOMPARE(last, url);
    QCOMPARE(current, chosen);
}

void TestCategoryDraw::drawsFromTheSeededGenerator()
{
    const QString pattern = QStringLiteral("%speid%:%pageid%");
    const QStringList chosen = {QStringLiteral("甲&72001"), QStringLiteral("乙&72002"),
                                QStringLiteral("72003")};
    G_RANDOM.seed(20240601);
    QRandomGenerator reference(20240601);
    QHash<QString, int> pages;
    CategoryDraw draw;
    trialtest::DebugCapture debug;
    for (int i = 0; i < 12; ++i) {
        const QString expected = chosen.at(int(reference.generate() % 3));
        const QString id = expected.section(QLatin1Char('&'), -1);
        QString current;
        QCOMPARE(draw.next(chosen, pattern, &current), id + ':' + QString::number(++pages[id]));
        QCOMPARE(current, expected);
        QCOMPARE(debug.lines().last(), QStringLiteral("cat_id随机id为: ") + id);
    }
    // The draws spread over the choice, not stuck on one entry.
    QVERIFY(pages.size() > 1);
}

void TestCategoryDraw::nothingChosen()
{
    const QString pattern =
        QStringLiteral("http://h/list.htm#!/search/?o_cat_id=%speid%&page=%pageid%");
    CategoryDraw draw;
    QString current = QStringLiteral("台灯&50001713");
    QVERIFY(draw.next({}, pattern, &current).isEmpty());
    QVERIFY(current.isEmpty());
    QVERIFY(draw.next({}, pattern, nullptr).isEmpty());
}

// The page count is the draw's own: another walk starts at the first page.
void TestCategoryDraw::historyBelongsToOneDraw()
{
    const QString pattern = QStringLiteral("%speid%:%pageid%");
    const QStringList chosen = {QStringLiteral("甲&73001")};
    CategoryDraw first;
    QCOMPARE(first.next(chosen, pattern, nullptr), QStringLiteral("73001:1"));
    QCOMPARE(first.next(chosen, pattern, nullptr), QStringLiteral("73001:2"));
    CategoryDraw second;
    QCOMPARE(second.next(chosen, pattern, nullptr), QStringLiteral("73001:1"));
    QCOMPARE(first.next(chosen, pattern, nullptr), QStringLiteral("73001:3"));
    first.restart();
    QCOMPARE(first.next(chosen, pattern, nullptr), QStringLiteral("73001:1"));
    QCOMPARE(second.next(chosen, pattern, nullptr), QStringLiteral("73001:2"));
}

// A category that ended is drawn no more in this walk, and the user's
// choice stays as it was; a restart draws from the whole choice again.
void TestCategoryDraw::endedCategoriesAreTheWalksOwn()
{
    const QString pattern = QStringLiteral("%speid%:%pageid%");
    const QStringList chosen = {QStringLiteral("甲&74001"), QStringLiteral("乙&74002")};
    CategoryDraw draw;
    QVERIFY(draw.drop(chosen.first(), chosen));
    QCOMPARE(draw.left(chosen), QStringList{chosen.last()});
    for (int page = 1; page <= 5; ++page) {
        QString current;
        QCOMPARE(draw.next(chosen, pattern, &current), QStringLiteral("74002:%1").arg(page));
        QCOMPARE(current, chosen.last());
    }
    // Ending one twice changes nothing.
    QVERIFY(draw.drop(chosen.first(), chosen));
    QVERIFY(!draw.drop(chosen.last(), chosen));
    QString current = QStringLiteral("unset");
    QVERIFY(draw.next(chosen, pattern, &current).isEmpty());
    QVERIFY(current.isEmpty());
    // A choice made anew (the picker confirmed) may hold an ended one again:
    // it stays ended for this walk, while the new entry is drawn.
    const QStringList widened = {chosen.first(), QStringLiteral("丙&74003")};
    QCOMPARE(draw.left(widened), QStringList{widened.last()});
    QCOMPARE(draw.next(widened, pattern, nullptr), QStringLiteral("74003:1"));

    draw.restart();
    QCOMPARE(draw.left(chosen), chosen);
    QSet<QString> drawn;
    for (int i = 0; i < 20; ++i)
        drawn << draw.next(chosen, pattern, nullptr).section(QLatin1Char(':'), 0, 0);
    QCOMPARE(drawn, (QSet<QString>{QStringLiteral("74001"), QStringLiteral("74002")}));
}

PINDOR_TEST_GUILESS_MAIN(TestCategoryDraw)
#include "tst_categorydraw.moc"
