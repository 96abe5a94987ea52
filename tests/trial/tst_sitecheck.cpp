// The site check against the local trial centre, in a window of its own on
// the test's X server: what it finds on the practice pages, the list, answer
// and button it misses on others, and how it stops on a site that does not
// answer or turns the login down. It must apply for nothing and keep no record.
#include "PageShape.h"
#include "SiteCatalogue.h"
#include "SitePages.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "TrialTestTools.h"
#include "app/Globals.h"
#include "persistence/RecordDatabase.h"
#include "persistence/TrialSettings.h"
#include "trial/SiteCheck.h"
#include "trial/TrialView.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using Part = SiteCheckReport::Part;

// The test table keeps its cells as QVariant, so a list of parts has to be known as a metatype
// before it can be a column.
Q_DECLARE_METATYPE(QList<SiteCheckReport::Part>)

namespace {

// The catalogue must hold at least one account. The site checks logins against the same catalogue,
// so this name and password are good for a login.
const SiteAccount& practiceAccount()
{
    return SiteCatalogue::accounts().constFirst();
}

int rows(const RecordDatabase& records, const QString& table)
{
    QSqlQuery query(records.connection());
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !query.next())
        return -1;
    return query.value(0).toInt();
}

// "apply.htm?id=13" gives 13. An empty address or one without an id gives 0, which the tables
// below use for "no item was reached".
int itemIdOf(const QString& url)
{
    return QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("id")).toInt();
}

// A port on the loopback that nothing listens on any more.
int closedPort()
{
    // No port is named, so the system picks a free one. Closing the server gives it up again, and
    // a connection to it is then refused at once instead of hanging.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class TestSiteCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void practiceCentrePasses();
    void missingParts_data();
    void missingParts();
    void stopsWithAReason_data();
    void stopsWithAReason();
    void settingsFromTrialSettings();
    void reportLines_data();
    void reportLines();

private:
    SiteCheck::Settings settings(const QString& listUrl) const;
    // Runs one check to its end; the view stays for a look at the page.
    SiteCheckReport check(const SiteCheck::Settings& settings, int stepLimitMs = 0);
    QString listUrl(const QString& categoryId, int page = 1) const;

    TrialSite m_site;
    QTemporaryDir m_dir;
    RecordDatabase m_records;
    std::unique_ptr<TrialView> m_view;
    // The time the last check took, set even if it did not end within the wait.
    qint64 m_elapsedMs = 0;
};

void TestSiteCheck::initTestCase()
{
    QVERIFY(m_site.start());
    QVERIFY(m_dir.isValid());
    // A real database: the check must leave it as it was.
    QVERIFY(m_records.open(m_dir.filePath("data"), m_dir.path()));
}

void TestSiteCheck::cleanup()
{
    m_view.reset();
    // Nothing applied for, nothing recorded; taken before the next test's clean start.
    const int applications = int(m_site.applications().size());
    const int records = rows(m_records, QStringLiteral("tbUser"));
    const int unanswered = rows(m_records, G_ERRTABLE);
    m_site.clearRecords();
    QSqlQuery(m_records.connection()).exec(QStringLiteral("DELETE FROM tbUser"));
    QSqlQuery(m_records.connection()).exec(QStringLiteral("DELETE FROM ") + G_ERRTABLE);
    QCOMPARE(applications, 0);
    QCOMPARE(records, 0);
    QCOMPARE(unanswered, 0);
}

SiteCheck::Settings TestSiteCheck::settings(const QString& listUrl) const
{
    SiteCheck::Settings settings;
    settings.loginUrl = QUrl(m_site.loginUrl());
    settings.user = practiceAccount().name;
    settings.password = practiceAccount().password;
    settings.listUrl = QUrl(listUrl);
    settings.screenshotFile = m_dir.filePath(QStringLiteral("user/") + SiteCheck::ScreenshotName);
    settings.locateSetting = 0;
    settings.itemPrefixes = m_site.itemPagePrefixes();
    return settings;
}

// The template has two placeholders, for the category and the page. Category 50014001 at page 1
// puts "50014001" in place of %speid% and "1" in place of %pageid%.
QString TestSiteCheck::listUrl(const QString& categoryId, int page) const
{
    QString url = m_site.listTemplateUrl();
    url.replace(QStringLiteral("%speid%"), categoryId);
    url.replace(QStringLiteral("%pageid%"), QString::number(page));
    return url;
}

SiteCheckReport TestSiteCheck::check(const SiteCheck::Settings& settings, int stepLimitMs)
{
    m_view.reset(SiteCheck::createView(nullptr));
    SiteCheck check(m_view.get(), settings);
    if (stepLimitMs > 0)
        check.setStepLimit(stepLimitMs);
    QSignalSpy finished(&check, &SiteCheck::finished);
    QElapsedTimer clock;
    clock.start();
    check.start();
    const bool ended = finished.wait(120000);
    m_elapsedMs = clock.elapsed();
    if (!ended)
        return {};
    return finished.constFirst().constFirst().value<SiteCheckReport>();
}

void TestSiteCheck::practiceCentrePasses()
{
    const SiteCheckReport report = check(settings(m_site.manualListUrl()));
    QVERIFY2(report.problems().isEmpty(), qPrintable(report.problems().join('\n')));
    QCOMPARE(report.exitCode(), 0);
    QVERIFY(report.loggedIn);
    QCOMPARE(m_site.logins().size(), 1);
    QCOMPARE(m_site.logins().constFirst().user, practiceAccount().name);

    // The manual list shows the first six items of the catalogue.
    QCOMPARE(report.itemCount, 6);
    // The report names the first three titles of the six it counted, in the order of the list.
    QStringList titles;
    for (int id = 1; id <= 3; ++id)
        titles << SiteCatalogue::item(id)->title;
    QCOMPARE(report.firstTitles, titles);

    // The item is looked up by the id in the reported address, and title, question and answer are
    // then held against the catalogue. Values mixed from two items would not pass.
    const SiteItem* first = SiteCatalogue::item(itemIdOf(report.itemUrl));
    QVERIFY(first);
    QCOMPARE(first->id, 1);
    QCOMPARE(report.itemTitle, first->title);
    QCOMPARE(report.question, first->question);
    QCOMPARE(report.answer, first->answer);
    QVERIFY(report.answerField);

    // The button as the page draws it, and where the pointer would press it.
    QVERIFY(report.applyFound);
    QCOMPARE(report.applyPageRect, QRect(SitePages::ApplyTopLeft, QSize(160, 52)));
    // The view shows the page unscrolled and at its natural size, so a point in the page is also a
    // point in the widget and can be mapped to the screen.
    const QPoint centre = m_view->mapToGlobal(SitePages::ApplyCentre);
    // Two pixels in all are allowed for rounding: one off in both directions passes, two in one
    // and one in the other does not.
    QVERIFY2((report.applyScreenPoint - centre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2")
                            .arg(report.applyScreenPoint.x())
                            .arg(report.applyScreenPoint.y())));
    // Located, never pressed: the form is as it was served.
    QCOMPARE(
        trialtest::js(m_view->page(), QStringLiteral("document.body.getAttribute('data-state')"))
            .toString(),
        QStringLiteral("form"));

    // The screenshot of the view, the button outlined in red beside its left edge.
    QCOMPARE(report.screenshotFile, settings(QString()).screenshotFile);
    QFile file(report.screenshotFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The eight bytes every PNG file starts with, so the format is checked by content and not by
    // the file's name.
    QCOMPARE(file.read(8), QByteArray("\x89PNG\r\n\x1a\n"));
    // Other users may neither read nor write the picture, which shows a logged-in page. Mode 0600
    // leaves an empty set here; 0644 would leave ReadGroup and ReadOther.
    QCOMPARE(file.permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    const QImage shot(report.screenshotFile);
    QCOMPARE(shot.size(), m_view->size());
    // Half-way down the button and kOutlineGap to the left of its edge, where the left side of the
    // outline runs. Pixels of the picture and of the view are the same here, as the sizes compared
    // above show.
    const QPoint leftEdge(SitePages::ApplyTopLeft.x() - SiteCheck::kOutlineGap,
                          SitePages::ApplyCentre.y());
    QCOMPARE(shot.pixelColor(leftEdge), QColor(Qt::red));
    // Red at the edge alone could also be a filled area. The centre of the button and a point 20
    // pixels further out must keep another colour, so the outline is a thin frame.
    QVERIFY(shot.pixelColor(SitePages::ApplyCentre) != QColor(Qt::red));
    QVERIFY(shot.pixelColor(leftEdge - QPoint(20, 0)) != QColor(Qt::red));
}

void TestSiteCheck::missingParts_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<int>("itemId");
    // In the order list, answer, button, because the test compares the whole list with what the
    // report gives.
    QTest::addColumn<QList<Part>>("missing");
    // What the application page asks, when it asks.
    QTest::addColumn<QString>("question");

    // Item 13's item page lacks the attribute line; item 15's winners are out.
    QTest::newRow("no answer on the item page")
        << listUrl(SiteCatalogue::item(13)->categoryId) << 1 << 13 << QList<Part>{Part::Answer}
        << SiteCatalogue::item(13)->question;
    // A closed item still counts as found in the list and its page is still opened. With no form
    // there is neither a question nor a button, so the expected question is empty.
    QTest::newRow("a closed item: no form")
        << listUrl(SiteCatalogue::item(15)->categoryId) << 1 << 15
        << QList<Part>{Part::Answer, Part::ApplyButton} << QString();
    // Without a list there is no item to open, so answer and button are missing as well. Item
    // count and item id are 0 in these rows.
    const QList<Part> all = {Part::List, Part::Answer, Part::ApplyButton};
    QTest::newRow("unknown category")
        << listUrl(QStringLiteral("99999999")) << 0 << 0 << all << QString();
    QTest::newRow("past the last page")
        << listUrl(QStringLiteral("100"), 40) << 0 << 0 << all << QString();
    // Cells drawn by the page's script, with no link to read.
    PageShape cells;
    // The items are there to see but have no address that could be read, so the list has to count
    // as missing rather than as a list of unusable items.
    cells.links = PageShape::Links::Script;
    QString drawn = m_site.listTemplateUrl(cells);
    drawn.replace(QStringLiteral("%speid%"), QStringLiteral("100"));
    drawn.replace(QStringLiteral("%pageid%"), QStringLiteral("1"));
    QTest::newRow("a list drawn without links") << drawn << 0 << 0 << all << QString();
    QTest::newRow("a page without a list")
        << m_site.url(QStringLiteral("/member/task.htm")).toString() << 0 << 0 << all << QString();
}

void TestSiteCheck::missingParts()
{
    QFETCH(QString, list);
    QFETCH(int, itemCount);
    QFETCH(int, itemId);
    QFETCH(QList<Part>, missing);
    QFETCH(QString, question);

    const SiteCheckReport report = check(settings(list));
    QVERIFY(report.loggedIn);
    // A missing part is a finding and does not stop the check: it goes on to its end, and the exit
    // code 1 comes from the problems.
    QVERIFY2(report.stopReason.isEmpty(), qPrintable(report.stopReason));
    QCOMPARE(report.itemCount, itemCount);
    QCOMPARE(itemIdOf(report.itemUrl), itemId);
    QCOMPARE(report.missingParts(), missing);
    QCOMPARE(report.exitCode(), 1);
    QStringList lines;
    for (Part part : missing)
        lines << SiteCheckReport::missingText(part);
    QCOMPARE(report.problems(), lines);
    // With no item to open, the check must not have gone to any application page by guesswork.
    if (missing.contains(Part::List))
        QVERIFY(m_site.applicationVisits().isEmpty());
    if (itemId != 0) {
        QCOMPARE(report.question, question);
        QVERIFY(!report.answered);
        QVERIFY(QFile::exists(report.screenshotFile));
        // The advice depends on the button alone. Item 13 lacks only its answer and gets 1; item
        // 15 has no button and gets 0.
        QCOMPARE(report.advisedLocate(), missing.contains(Part::ApplyButton) ? 0 : 1);
    }
}

void TestSiteCheck::stopsWithAReason_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("stepLimitMs");
    QTest::addColumn<QString>("reason");
    // How many logins the site may have seen. Only the wrong password gets as far as sending the
    // form; the other rows have to stop before it.
    QTest::addColumn<int>("logins");

    const QString login = m_site.loginUrl();
    const QString name = practiceAccount().name;
    QTest::newRow("wrong password") << login << name << QStringLiteral("not-the-password") << 0
                                    << QStringLiteral("登录失败") << 1;
    QTest::newRow("no saved user")
        << login << QString() << QStringLiteral("pw") << 0 << QStringLiteral("没有保存的登录") << 0;
    QTest::newRow("no saved password")
        << login << name << QString() << 0 << QStringLiteral("没有保存的登录") << 0;
    QTest::newRow("no login address") << QString() << name << QStringLiteral("pw") << 0
                                      << QStringLiteral("配置里没有登录页地址") << 0;
    QTest::newRow("connection refused")
        << QStringLiteral("http://127.0.0.1:%1/member/login.jhtml").arg(closedPort()) << name
        << QStringLiteral("pw") << 0 << QStringLiteral("网站打不开") << 0;
    // The site holds its reply back for 60 seconds, the check gives up after 3. The reason must
    // come from the check's own limit, not from a late answer.
    QTest::newRow("a site that never answers")
        << m_site.url(QStringLiteral("/hang?ms=60000")).toString() << name << QStringLiteral("pw")
        << 3000 << QStringLiteral("网站打不开") << 0;
}

void TestSiteCheck::stopsWithAReason()
{
    QFETCH(QString, login);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, stepLimitMs);
    QFETCH(QString, reason);
    QFETCH(int, logins);

    SiteCheck::Settings given = settings(m_site.manualListUrl());
    given.loginUrl = QUrl(login);
    given.user = user;
    given.password = password;
    // All checks write to the same path, so a picture from an earlier test has to go first.
    // Otherwise the last check on the file would find that one.
    QFile::remove(given.screenshotFile);
    const SiteCheckReport report = check(given, stepLimitMs);
    QVERIFY2(report.stopReason.startsWith(reason), qPrintable(report.stopReason));
    QVERIFY(!report.loggedIn);
    QCOMPARE(report.exitCode(), 1);
    // The reason for stopping comes before the parts, all of which count as missing because none
    // could be looked for.
    QCOMPARE(report.problems().constFirst(), report.stopReason);
    QCOMPARE(report.missingParts(), (QList<Part>{Part::List, Part::Answer, Part::ApplyButton}));
    // Bounded: well within the limit of one step and its grace.
    const int limit = stepLimitMs > 0 ? stepLimitMs : SiteCheck::kStepLimitMs;
    QVERIFY2(m_elapsedMs < limit + 8000, qPrintable(QString::number(m_elapsedMs)));
    QCOMPARE(m_site.logins().size(), logins);
    QVERIFY(m_site.applicationVisits().isEmpty());
    QVERIFY(!QFile::exists(given.screenshotFile));
    // The password is not in what the user reads.
    if (!password.isEmpty())
        QVERIFY(!report.text().contains(password));
}

void TestSiteCheck::settingsFromTrialSettings()
{
    TrialSettings trial;
    trial.loginUrl = m_site.loginUrl();
    trial.user = QStringLiteral("someone");
    trial.password = QStringLiteral("secret");
    trial.manualListUrl = m_site.manualListUrl();
    trial.categoryUrlTemplate = m_site.listTemplateUrl();
    trial.itemPrefixes = m_site.itemPagePrefixes();
    trial.locate = 1;

    SiteCheck::Settings settings = SiteCheck::Settings::from(trial);
    QCOMPARE(settings.listUrl, QUrl(m_site.manualListUrl()));
    QCOMPARE(settings.loginUrl, QUrl(m_site.loginUrl()));
    QCOMPARE(settings.user, QStringLiteral("someone"));
    QCOMPARE(settings.password, QStringLiteral("secret"));
    QCOMPARE(settings.locateSetting, 1);
    QCOMPARE(settings.itemPrefixes, m_site.itemPagePrefixes());
    QVERIFY(settings.screenshotFile.endsWith(QStringLiteral("/PindorS/sitecheck.png")));
    QVERIFY(settings.missingInput().isEmpty());

    // The first chosen category at its first page.
    trial.chosenCategories = {QStringLiteral("瑜伽垫&50014001"), QStringLiteral("登山杖&50014002")};
    settings = SiteCheck::Settings::from(trial);
    QCOMPARE(settings.listUrl, QUrl(listUrl(QStringLiteral("50014001"), 1)));
}

// The advice is 1 when the button was found, even without an answer, and 0 when an item was opened
// but the button was not found. With no item opened at all, nothing can be said about the button,
// so the report gives no value.
void TestSiteCheck::reportLines_data()
{
    QTest::addColumn<bool>("list");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("button");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QString>("advice");

    QTest::newRow("all found") << true << true << true << QStringList() << "建议: main/locate=1";
    QTest::newRow("no button") << true << true << false << QStringList{"没有找到免费申请按钮"}
                               << "建议: main/locate=0";
    QTest::newRow("no answer") << true << false << true << QStringList{"没有找到答案"}
                               << "建议: main/locate=1";
    QTest::newRow("nothing") << false << false << false
                             << QStringList{"列表页没有读到试用品", "没有找到答案",
                                            "没有找到免费申请按钮"}
                             << "建议: 无法判断 main/locate";
}

void TestSiteCheck::reportLines()
{
    QFETCH(bool, list);
    QFETCH(bool, answer);
    QFETCH(bool, button);
    QFETCH(QStringList, problems);
    QFETCH(QString, advice);

    // Filled in by hand, so the wording is tested without a site or a view. The fields of an item
    // are set only along with a list, as a real check would leave them empty without one.
    SiteCheckReport report;
    report.loggedIn = true;
    report.listUrl = QStringLiteral("http://127.0.0.1/list.htm");
    report.itemCount = list ? 4 : 0;
    if (list) {
        report.firstTitles = QStringList{"甲", "乙", "丙"};
        report.itemUrl = QStringLiteral("http://127.0.0.1/apply.htm?id=1");
        report.itemTitle = QStringLiteral("甲");
        report.question = QStringLiteral("颜色");
    }
    report.answered = answer;
    report.answer = answer ? QStringLiteral("红色") : QString();
    report.applyFound = button;
    report.applyScreenPoint = QPoint(640, 420);
    report.applyPageRect = QRect(520, 330, 160, 52);
    report.screenshotFile = QStringLiteral("/data/sitecheck.png");

    QCOMPARE(report.problems(), problems);
    QCOMPARE(report.exitCode(), problems.isEmpty() ? 0 : 1);
    const QStringList lines = report.findings();
    QCOMPARE(lines.constFirst(), QStringLiteral("登录成功"));
    // Only the beginning is compared, since an explanation may follow the advice on the same line.
    QVERIFY2(lines.constLast().startsWith(advice), qPrintable(lines.constLast()));
    QCOMPARE(lines.contains(QStringLiteral("列表页读到 4 个试用品，前 3 个: 甲 | 乙 | 丙")), list);
    // The line needs both: a question comes only from an opened item, and without an answer the
    // finding is reported as a problem instead.
    QCOMPARE(lines.contains(QStringLiteral("问题: 颜色，答案: 红色")), list && answer);
    // The screen point and the rectangle in the page are separate values: (640, 420) is where the
    // pointer would press, while 520, 330, 160 and 52 are left, top, width and height within the
    // page.
    QCOMPARE(lines.contains(QStringLiteral(
                 "免费申请按钮: 屏幕位置 (640, 420)，页面上 左 520 上 330 宽 160 高 52")),
             list && button);
    QCOMPARE(lines.contains(QStringLiteral("页面确认 免费申请按钮可见且可以点到: 是")),
             list && button);
    // The first line of the text has to agree with the exit code: "通过" goes with 0, "没有通过" with 1.
    QVERIFY(report.text().startsWith(problems.isEmpty() ? QStringLiteral("检查结果: 通过\n")
                                                        : QStringLiteral("检查结果: 没有通过\n")));
}

PINDOR_TEST_MAIN(TestSiteCheck)
#include "tst_sitecheck.moc"
