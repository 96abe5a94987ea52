// The keyword filter on item titles and the walk's record of one list page.
#include "TestRunner.h"
#include "persistence/TrialSettings.h"
#include "trial/ListWalk.h"
#include "trial/TitleFilter.h"

#include <QTest>

// Covers two parts that meet in takeNext(): TitleFilter judges a title by include and exclude
// words, and ListWalk hands out the items of a page one by one, each with the reason to skip it,
// if there is one.
class TestTitleFilter : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
    void judge_data();
    void judge();
    void fromSettings();
    void walkTakesEachItemOnceInPageOrder();
    void walkSkipsRecordsBeforeFilters();
    void walkKeepsWhatIsDoneOnItsPageOnly();
};

void TestTitleFilter::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("delivered: empty") << QString() << QStringList();
    QTest::newRow("blanks only") << QStringLiteral("  \t ") << QStringList();
    QTest::newRow("blanks") << QStringLiteral(" 陶瓷  不锈钢 ")
                            << QStringList{QStringLiteral("陶瓷"), QStringLiteral("不锈钢")};
    // Neighbouring separators leave no empty word between them: three commas here still give three
    // words.
    QTest::newRow("commas") << QStringLiteral("陶瓷,不锈钢,,玻璃")
                            << QStringList{QStringLiteral("陶瓷"), QStringLiteral("不锈钢"),
                                           QStringLiteral("玻璃")};
    QTest::newRow("full-width comma, enumeration comma and blank")
        << QStringLiteral("陶瓷，不锈钢、玻璃\u3000竹")
        << QStringList{QStringLiteral("陶瓷"), QStringLiteral("不锈钢"), QStringLiteral("玻璃"),
                       QStringLiteral("竹")};
    QTest::newRow("mixed") << QStringLiteral("a, b ,c")
                           << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                          QStringLiteral("c")};
}

void TestTitleFilter::words()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(TitleFilter::words(text), words);
}

void TestTitleFilter::judge_data()
{
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("exclude");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("verdict");
    // The verdicts go through the data table as int, which Qt Test can store and print without
    // further registration.
    const int open = int(TitleFilter::Verdict::Open);
    const int excluded = int(TitleFilter::Verdict::Excluded);
    const int notIncluded = int(TitleFilter::Verdict::NotIncluded);
    const QString bowl = QStringLiteral("Pindor 陶瓷饭碗");
    QTest::newRow("no words") << QString() << QString() << bowl << open;
    QTest::newRow("excluded word") << QString() << QStringLiteral("玻璃 陶瓷") << bowl << excluded;
    QTest::newRow("other excluded word") << QString() << QStringLiteral("玻璃") << bowl << open;
    // One include word is enough: the title lacks the first but holds the second.
    QTest::newRow("include word held")
        << QStringLiteral("不锈钢,陶瓷") << QString() << bowl << open;
    QTest::newRow("no include word held")
        << QStringLiteral("不锈钢") << QString() << bowl << notIncluded;
    // The title holds a word from each list, and the include match can't bring back what the
    // exclude word rules out.
    QTest::newRow("exclusion wins")
        << QStringLiteral("陶瓷") << QStringLiteral("饭碗") << bowl << excluded;
    QTest::newRow("Latin letters in any case")
        << QStringLiteral("PINDOR") << QString() << bowl << open;
    QTest::newRow("excluded in any case")
        << QString() << QStringLiteral("pindor") << bowl << excluded;
    QTest::newRow("empty title with include words")
        << QStringLiteral("陶瓷") << QString() << QString() << notIncluded;
    // Texts made of separators must count as no words at all. An empty word is part of any title,
    // so keeping one could exclude the bowl.
    QTest::newRow("separators alone change nothing")
        << QStringLiteral(" , ，") << QStringLiteral("、") << bowl << open;
}

void TestTitleFilter::judge()
{
    QFETCH(QString, include);
    QFETCH(QString, exclude);
    QFETCH(QString, title);
    QFETCH(int, verdict);
    const TitleFilter filter(include, exclude);
    QCOMPARE(int(filter.judge(title)), verdict);
    // opens() has to agree with judge(): true for Open, false for both kinds of refusal.
    QCOMPARE(filter.opens(title), verdict == int(TitleFilter::Verdict::Open));
}

void TestTitleFilter::fromSettings()
{
    TrialSettings settings;
    settings.includeWords = QStringLiteral("陶瓷");
    settings.excludeWords = QStringLiteral("马克杯");
    const TitleFilter filter = TitleFilter::fromSettings(settings);
    QVERIFY(filter.opens(QStringLiteral("陶瓷饭碗")));
    QVERIFY(!filter.opens(QStringLiteral("陶瓷马克杯")));
    QVERIFY(!filter.opens(QStringLiteral("竹制砧板")));
    QVERIFY(TitleFilter::fromSettings(TrialSettings()).isEmpty());
}

namespace {

// Ids run from first to first + count - 1, so page(11, 8) gives item 11 to item 18. The address
// ends in the id, which lets a test pick out one item by its address.
QList<ListItem> page(int first, int count)
{
    QList<ListItem> items;
    for (int id = first; id < first + count; ++id)
        items.append({QStringLiteral("http://t/apply.htm?id=%1").arg(id),
                      QStringLiteral("item %1").arg(id)});
    return items;
}

// Runs the walk until its page is used up and lists skipped items too. A step reads "number/total
// title skip": "2/4 item 2 0" is the second of four, with 0 expected where there is no reason to
// skip.
QStringList takeAll(ListWalk& walk, const TitleFilter& filter = {},
                    const ListWalk::AppliedBefore& applied = {})
{
    QStringList taken;
    while (const auto step = walk.takeNext(filter, applied)) {
        taken << QStringLiteral("%1/%2 %3 %4")
                     .arg(step->number)
                     .arg(step->total)
                     .arg(step->item.title)
                     .arg(int(step->skip));
    }
    return taken;
}

} // namespace

void TestTitleFilter::walkTakesEachItemOnceInPageOrder()
{
    ListWalk walk;
    walk.enter(QUrl(QStringLiteral("http://t/list.htm#page=1")));
    walk.setItems(page(1, 4));
    QCOMPARE(takeAll(walk),
             (QStringList{"1/4 item 1 0", "2/4 item 2 0", "3/4 item 3 0", "4/4 item 4 0"}));
    // takeAll() has already met the end once; asking again must still give nothing.
    QVERIFY(!walk.takeNext({}, {}));

    // Eight on a page: all of them, the place counted on the page.
    walk.enter(QUrl(QStringLiteral("http://t/list.htm#page=2")));
    walk.setItems(page(11, 8));
    const QStringList eight = takeAll(walk);
    QCOMPARE(eight.size(), 8);
    // Numbers start afresh on each page: item 18 is the twelfth taken by this walk, but 8 of 8
    // here.
    QCOMPARE(eight.last(), QStringLiteral("8/8 item 18 0"));

    // An empty page gives nothing to do.
    walk.enter(QUrl(QStringLiteral("http://t/list.htm#page=3")));
    walk.setItems({});
    QVERIFY(!walk.takeNext({}, {}));
}

void TestTitleFilter::walkSkipsRecordsBeforeFilters()
{
    ListWalk walk;
    walk.enter(QUrl(QStringLiteral("http://t/list.htm")));
    walk.setItems(page(1, 3));
    // Every title from page() contains "item", so the filter refuses all three, while the record
    // below knows only id 2. Item 2 is hit by both and must be reported as applied before, which
    // shows that the record takes precedence.
    const TitleFilter filter({}, QStringLiteral("item"));
    const auto applied = [](const QString& url) { return url.endsWith(QLatin1String("=2")); };
    const int before = int(ListWalk::Skip::AppliedBefore);
    const int filtered = int(ListWalk::Skip::Filtered);
    // Skipped items keep their place and count towards the total, so the numbers still run from
    // 1/3 to 3/3.
    QCOMPARE(takeAll(walk, filter, applied),
             (QStringList{QStringLiteral("1/3 item 1 %1").arg(filtered),
                          QStringLiteral("2/3 item 2 %1").arg(before),
                          QStringLiteral("3/3 item 3 %1").arg(filtered)}));
}

// Back on the same page after an item, the page is read again: what was done
// stays done, also when the page now lists its items in another order.
void TestTitleFilter::walkKeepsWhatIsDoneOnItsPageOnly()
{
    const QUrl list(QStringLiteral("http://t/list.htm#page=1"));
    ListWalk walk;
    walk.enter(list);
    walk.setItems(page(1, 3));
    QCOMPARE(walk.takeNext({}, {})->item.title, QStringLiteral("item 1"));
    walk.enter(list);
    QList<ListItem> reordered = page(1, 3);
    // The order is now 3, 2, 1. A walk that only remembered a position would pass over item 3 and
    // offer item 1 a second time.
    std::reverse(reordered.begin(), reordered.end());
    walk.setItems(reordered);
    // Item 1 is left out although it now stands last. The number is the place in the present order
    // and not a count of items done, or item 3 would come as 2/3.
    QCOMPARE(takeAll(walk), (QStringList{"1/3 item 3 0", "2/3 item 2 0"}));

    // Another page starts with nothing done, even with the same items.
    walk.enter(QUrl(QStringLiteral("http://t/list.htm#page=2")));
    walk.setItems(page(1, 3));
    QCOMPARE(takeAll(walk).size(), 3);

    // Restarted for another account: the same page has everything to do again.
    walk.restart();
    walk.enter(QUrl(QStringLiteral("http://t/list.htm#page=2")));
    walk.setItems(page(1, 3));
    QCOMPARE(takeAll(walk).size(), 3);
}

PINDOR_TEST_APPLESS_MAIN(TestTitleFilter)
#include "tst_titlefilter.moc"
