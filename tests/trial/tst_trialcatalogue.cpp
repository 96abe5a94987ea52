// The category reader on the local trial centre's list page and on small
// pages for its edge cases, and the refresh that a configuration load makes.
#include "DebugCapture.h"
#include "SitePages.h"
#include "TestRunner.h"
#include "TestSupport.h"
#include "TrialSite.h"
#include "app/Globals.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "trial/TrialCatalogue.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The site's tree as it must be stored: groups by key, items last to first.
const QStringList kSiteEntries = {
    QStringLiteral("其他试用&50099999^汽车&50008090,"),
    QStringLiteral("家居日用&50008163^茶叶&50050359,牙刷&50012906,书签&50011742,"
                   "雨伞&50010369,保温杯&50016235,"),
    QStringLiteral("数码家电&50002766^台灯&50001713,蓝牙耳机&50005050,"),
    QStringLiteral("服饰鞋包&50000436^围巾&50009578,双肩包&50012010,跑步鞋&50012043,T恤&50000671,"),
    QStringLiteral("美容护理&50010788^面膜&50010793,口红&50010815,"),
    QStringLiteral("运动户外&50013886^登山杖&50014002,瑜伽垫&50014001,"),
};

// Seven entries: more than the site has, so that the refresh leaves two.
QStringList oldEntries()
{
    // Entry 3, for example, reads 旧类别3&3^旧项目&93, because one arg() call fills every %1. The site
    // yields six entries, which replace keys 0 to 5, so entry 6 is the one that survives a
    // refresh.
    QStringList entries;
    for (int i = 0; i < 7; ++i)
        entries << QStringLiteral("旧类别%1&%1^旧项目&9%1,").arg(i);
    return entries;
}

// Puts body between the two texts that bound the catalogue for the parser. Rows below leave out
// one or the other, and then nothing is read.
QString navigation(const QString& body)
{
    return QStringLiteral("<div><a href=\"javascript:void(0)\">所有试用品</a></div>") + body +
           QStringLiteral("<a href=\"/guide\">消费者指南</a>");
}

// The id goes in unescaped, so a row can place quotes in it and see how the parser copes.
QString heading(const QString& id, const QString& name)
{
    return QStringLiteral("<h4><a class=\"item-title J_ListLink\" data-route=\"o_cat_id=%1\" "
                          "href=\"javascript:void(0)\">%2</a></h4>")
        .arg(id, name);
}

// The two-argument arg() fills both places in one pass, so a percent sign in an id, as in 82%23x,
// is not taken for a place marker.
QString item(const QString& id, const QString& name)
{
    return QStringLiteral(
               "<li><a data-route=\"o_cat_id=%1\" href=\"javascript:void(0)\">%2</a></li>")
        .arg(id, name);
}

// The marker that ends a last group named 其他试用; other groups end at the next heading.
const QString kTips = QStringLiteral("<s class=\"tips-l\"></s>");

// The local site's own list page, so that the parser is also tried on full markup and not just on
// the snippets above.
QString sitePage()
{
    return QString::fromUtf8(SitePages::list(QString()).body);
}

} // namespace

class TestTrialCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void parseCategories_data();
    void parseCategories();
    void parseCategoriesOnLargePages_data();
    void parseCategoriesOnLargePages();
    void saveCategoriesKeepsHigherKeys();
    void catalogueUrl_data();
    void catalogueUrl();
    void refreshOnLoad_data();
    void refreshOnLoad();

private:
    QString configPath() const { return ConfigStore::fileIn(m_dir->path()); }
    void storeCategories(const QStringList& entries);
    QStringList storedCategories() const;

    TrialSite m_site;
    // Held by pointer so that init() can swap in a fresh folder; the old one is removed from disk
    // along with its object.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTrialCatalogue::initTestCase()
{
    QVERIFY(m_site.start());
}

// A program folder of its own per test, with the delivered file.
void TestTrialCatalogue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QCOMPARE(TestSupport::copyDeliveredConfig(m_dir->path()), configPath());
}

void TestTrialCatalogue::storeCategories(const QStringList& entries)
{
    for (int i = 0; i < entries.size(); ++i)
        ConfigStore::writeValue(configPath(), QStringLiteral("species/typename%1").arg(i),
                                entries[i]);
}

// Every species key of the file, in key order.
QStringList TestTrialCatalogue::storedCategories() const
{
    QSettings settings(configPath(), QSettings::IniFormat);
    QStringList values;
    for (int i = 0; settings.contains(QStringLiteral("species/typename%1").arg(i)); ++i)
        values << settings.value(QStringLiteral("species/typename%1").arg(i)).toString();
    return values;
}

void TestTrialCatalogue::parseCategories_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("entries");

    // An expected entry reads name&id^item&id,item&id, with a comma after the last item too. Where
    // a page ends in a heading without items, that heading just closes the group before it and
    // yields no entry.
    QTest::newRow("local site") << sitePage() << kSiteEntries;
    // Items 11, 12 and 13 come out as 13, 12, 11.
    QTest::newRow("items last to first")
        << navigation(heading("1", "甲") + item("11", "a") + item("12", "b") + item("13", "c") +
                      heading("2", "乙"))
        << QStringList{"甲&1^c&13,b&12,a&11,"};
    // Sorting goes by name first and then by id: Bar&2 and Bar&3 come before Mid&5 and Zoo&9. In
    // the local site's list the group with the highest id comes first because of its name.
    QTest::newRow("groups by key")
        << navigation(heading("9", "Zoo") + item("91", "z") + heading("2", "Bar") +
                      item("21", "b") + heading("5", "Mid") + item("51", "m") +
                      heading("3", "Bar") + item("31", "c") + heading("0", "End"))
        << QStringList{"Bar&2^b&21,", "Bar&3^c&31,", "Mid&5^m&51,", "Zoo&9^z&91,"};
    // Blanks and line breaks around a name go, and so do quotes and blanks around an id: the
    // second id ends up as 71.
    QTest::newRow("trimmed, quotes removed")
        << navigation(heading("\"7\"", "  台灯 \n") + item(" \"71\" ", "\n  护眼灯  ") +
                      heading("8", "下一组"))
        << QStringList{"台灯&7^护眼灯&71,"};
    // 其他试用 may stand last because the tips marker ends it: items 91 and 92 are read, 99 behind the
    // marker is not.
    QTest::newRow("last group up to the tips marker")
        << navigation(heading("1", "书籍") + item("11", "小说") + heading("9", "其他试用") +
                      item("91", "汽车") + item("92", "房产") + kTips + item("99", "帮助"))
        << QStringList{"书籍&1^小说&11,", "其他试用&9^房产&92,汽车&91,"};
    // The marker closes a last group just when its name is 其他试用. 书籍 has no heading after it, so it
    // is dropped together with its items.
    QTest::newRow("other last group has no end")
        << navigation(heading("1", "书籍") + item("11", "小说") + kTips + item("12", "诗歌"))
        << QStringList{};
    // The first group has no id and the second a blank name, so both go with their items. In the
    // third, the link without the attribute, the empty id and the blank name drop out, which
    // leaves item 22.
    QTest::newRow("nameless or idless parts skipped")
        << navigation(heading("", "无号") + item("01", "x") + heading("1", "  ") + item("11", "y") +
                      heading("2", "有") +
                      QStringLiteral("<li><a href=\"javascript:void(0)\">无属性</a></li>") +
                      item("", "无号项") + item("21", " ") + item("22", "好") + heading("3", "尾"))
        << QStringList{"有&2^好&22,"};
    // The stored form's separators cannot stand in a name or an id.
    QTest::newRow("separators in names and ids")
        << navigation(heading("4", "美妆&amp;个护") + item("41", "口红,唇釉") +
                      item("4^2", "面膜") + item("43", "a^b") + heading("6&7", "坏号") +
                      item("61", "x") + heading("5", "尾"))
        << QStringList{"美妆＆个护&4^a＾b&43,口红，唇釉&41,"};
    // An id goes into the list address as it stands: only digits are one.
    QTest::newRow("ids that are not numbers")
        << navigation(heading("8", "数码") + item("81", "耳机") + item("82%23x", "坏") +
                      item("83/../", "坏") + item("８４", "全角") + item("85 86", "空格") +
                      heading("9x", "坏组") + item("91", "y") + heading("10", "尾"))
        << QStringList{"数码&8^耳机&81,"};
    QTest::newRow("no navigation start")
        << QString(heading("1", "甲") + item("11", "a") + heading("2", "乙") + "消费者指南")
        << QStringList{};
    QTest::newRow("no navigation end")
        << QString("<a href=\"javascript:void(0)\">所有试用品</a>" + heading("1", "甲") +
                   item("11", "a") + heading("2", "乙"))
        << QStringList{};
    QTest::newRow("empty page") << QString() << QStringList{};
}

void TestTrialCatalogue::parseCategories()
{
    QFETCH(QString, page);
    QFETCH(QStringList, entries);
    QCOMPARE(TrialCatalogue::parseCategories(page), entries);
}

// Pages of several MB on which a scan that goes back or ahead for every
// heading or item would take hours; the result shows they were read whole.
void TestTrialCatalogue::parseCategoriesOnLargePages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("entries");

    // The repeated parts make pages of roughly 4.3, 3.7 and 4.2 million characters, above the 2
    // million that the test asks for.
    constexpr int kCount = 100000;
    const QString idless = QStringLiteral("<li><a href=\"javascript:void(0)\">x</a></li>");
    QTest::newRow("items without ids") << navigation(heading("1", "甲") + idless.repeated(kCount) +
                                                     item("12", "last") + heading("2", "乙"))
                                       << QStringList{"甲&1^last&12,"};
    const QString idlessHeading = QStringLiteral("<h4><a class=\"item-title J_ListLink\" "
                                                 "href=\"javascript:void(0)\">无号</a></h4>");
    QTest::newRow("headings without ids")
        << navigation(idlessHeading.repeated(kCount / 2) + heading("1", "甲") + item("11", "a") +
                      heading("2", "乙"))
        << QStringList{"甲&1^a&11,"};
    // 25000 headings with the same name and id merge into one entry that holds all 25000 items.
    QTest::newRow("many last groups")
        << navigation((heading("9", "其他试用") + item("91", "x")).repeated(kCount / 4) + kTips)
        << QStringList{"其他试用&9^" + QStringLiteral("x&91,").repeated(kCount / 4)};
}

void TestTrialCatalogue::parseCategoriesOnLargePages()
{
    QFETCH(QString, page);
    QFETCH(QStringList, entries);
    // Guards the rows themselves: with shorter snippets or a smaller count the test would pass
    // without putting the parser under load.
    QVERIFY2(page.size() > 2'000'000, qPrintable(QString::number(page.size())));
    QCOMPARE(TrialCatalogue::parseCategories(page), entries);
}

void TestTrialCatalogue::saveCategoriesKeepsHigherKeys()
{
    storeCategories(oldEntries());
    ConfigStore config(nullptr, m_dir->path());
    TrialCatalogue::refreshOnRenew(&config);
    TrialCatalogue::saveCategories(sitePage());
    const QStringList expected = kSiteEntries + oldEntries().mid(kSiteEntries.size());
    QCOMPARE(storedCategories(), expected);

    config.loadConfig();
    QCOMPARE(G_SPECIESLIST, expected);

    // A page without the catalogue writes nothing at all.
    const QByteArray before = [this] {
        QFile file(configPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    TrialCatalogue::saveCategories(QStringLiteral("<html>下线维护</html>"));
    QFile file(configPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestTrialCatalogue::catalogueUrl_data()
{
    QTest::addColumn<QString>("categoryTemplate");
    QTest::addColumn<QString>("url");

    // Scheme, host and port come from the template; the path, category 100 and page 1 are fixed.
    // The local row shows it: other.htm and catid=7 do not reach the result.
    const QString rest =
        QStringLiteral("/list.htm?catid=100&spm=pindor.trial#!/search/?o_cat_id=100&page=1&tab=0&"
                       "anchor=true");
    QTest::newRow("delivered")
        << QStringLiteral("https://try.taobao.com/list.htm?catid=100&spm=pindor.trial#!/search/"
                          "?o_cat_id=%speid%&page=%pageid%&tab=0&anchor=true")
        << "https://try.taobao.com" + rest;
    QTest::newRow("local with port")
        << QStringLiteral("http://127.0.0.1:8123/other.htm?catid=7#!/search/?o_cat_id=%speid%")
        << "http://127.0.0.1:8123" + rest;
}

void TestTrialCatalogue::catalogueUrl()
{
    QFETCH(QString, categoryTemplate);
    QFETCH(QString, url);
    QCOMPARE(TrialCatalogue::catalogueUrl(categoryTemplate), url);
}

void TestTrialCatalogue::refreshOnLoad_data()
{
    QTest::addColumn<int>("renew");
    QTest::addColumn<bool>("siteUp");
    QTest::addColumn<QStringList>("species");

    const QStringList refreshed = kSiteEntries + oldEntries().mid(kSiteEntries.size());
    // A refresh that cannot reach the site must leave the stored list whole, and without renew a
    // reachable site must not change it.
    QTest::newRow("renew, site up") << 1 << true << refreshed;
    QTest::newRow("renew, site down") << 1 << false << oldEntries();
    QTest::newRow("no renew") << 0 << true << oldEntries();
}

void TestTrialCatalogue::refreshOnLoad()
{
    QFETCH(int, renew);
    QFETCH(bool, siteUp);
    QFETCH(QStringList, species);

    storeCategories(oldEntries());
    ConfigStore::writeValue(configPath(), QStringLiteral("deid/id0"),
                            QStringLiteral("台灯&50001713"));
    ConfigStore::writeValue(configPath(), QStringLiteral("main/renew"), QString::number(renew));
    m_site.pointConfigAt(configPath());
    if (!siteUp) {
        const QString closed = QStringLiteral("http://127.0.0.1:%1/list.htm?catid=100#!/search/"
                                              "?o_cat_id=%speid%&page=%pageid%")
                                   .arg(TestSupport::closedLocalPort());
        ConfigStore::writeValue(configPath(), QStringLiteral("main/mourl"), closed);
    }

    DebugCapture debug;
    ConfigStore config(nullptr, m_dir->path());
    TrialCatalogue::refreshOnRenew(&config);
    config.loadConfig();
    QCOMPARE(G_SPECIESLIST, species);
    QCOMPARE(storedCategories(), species);
    QCOMPARE(G_DEIDLIST, QStringList{"台灯&50001713"});
    QCOMPARE(debug.lines().contains(QStringLiteral("重新更新配置 获取新的类别写入配置中")),
             renew == 1);
}

PINDOR_TEST_MAIN(TestTrialCatalogue)
#include "tst_trialcatalogue.moc"
