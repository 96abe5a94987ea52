#include "DebugCapture.h"
#include "LoopbackServer.h"
#include "SiteCatalogue.h"
#include "TestRunner.h"
#include "TrialSite.h"
#include "app/Globals.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "persistence/RecordDatabase.h"
#include "trial/AnswerFinder.h"
#include "trial/TrialRecorder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <atomic>
#include <memory>

namespace {

// The debug lines written while it lives, read by what each reports.
class MessageCapture
{
public:
    // What each line reports: its label, or the whole line when it has none.
    QStringList labels() const
    {
        QStringList labels;
        for (const QString& line : DebugCapture::lines())
            labels << labelOf(line);
        return labels;
    }
    // Gives the text after the label in the first line that carries it. "fromd answer11: 红色" gives
    // "红色". A missing line and a line without a value both give an empty string, so labels() is
    // what proves that a line was written.
    QString valueOf(const QString& label) const
    {
        for (const QString& line : DebugCapture::lines()) {
            // The extra 1 skips the space that labelOf() requires after a label. For a line that
            // is only the label, mid() starts beyond the end and gives an empty string.
            if (labelOf(line) == label)
                return line.mid(label.size() + 1);
        }
        return {};
    }

private:
    static QString labelOf(const QString& line)
    {
        // A label counts only when the line ends there or a space follows, so "listing" would not
        // be taken for "list".
        static const QStringList known = {"list",
                                          "问题是:",
                                          "答案网址:",
                                          "fromd answer11:",
                                          "fromd answer22:",
                                          "fromd answer33:",
                                          "findreplace:",
                                          "通过网页调用js获取答案:",
                                          "fromq answer44:",
                                          "答案是:",
                                          "打开文件失败 名称:"};
        for (const QString& label : known) {
            if (line == label || line.startsWith(label + QLatin1Char(' ')))
                return label;
        }
        // An unknown line is kept whole, so an unexpected debug message makes the comparison of
        // labels() fail instead of passing unseen.
        return line;
    }

    // Held only for its lifetime: the lines themselves are read through the static
    // DebugCapture::lines().
    DebugCapture m_capture;
};

// Replaces the target and gives its owner full access. QFile::copy takes over the source's
// permissions, so a copy of a read-only file could not be rewritten by the tests without the last
// step.
bool copyFile(const QString& from, const QString& to)
{
    // QFile::copy refuses to overwrite. The result is ignored because on the first call there is
    // nothing to remove.
    QFile::remove(to);
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A file that cannot be opened and an empty file both give an empty array.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the old content. A short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// What the decoding page's `code` literal holds, read back as a script would.
QString codeLiteralValue(const QString& page)
{
    // codeLiteralStart() gives the place and length of the text between the quotes, still escaped.
    // A page without the literal gives a marker text, so that it cannot be mistaken for an empty
    // literal.
    qsizetype length = 0;
    const qsizetype start = AnswerFinder::codeLiteralStart(page, &length);
    if (start < 0)
        return QStringLiteral("<no literal>");
    // Wrapped as a one-element JSON array, the literal is unescaped by the JSON parser: A\\B in
    // the page reads back as A\B. This holds only while scriptLiteralBody() writes escapes that
    // JSON knows too; anything else fails to parse and reads back empty.
    const QByteArray json = "[\"" + page.mid(start, length).toUtf8() + "\"]";
    return QJsonDocument::fromJson(json).array().at(0).toString();
}

// mdatetime and murl of every tberrans row, oldest first.
QList<QStringList> unansweredRows(const RecordDatabase& records)
{
    QSqlQuery query(records.connection());
    QList<QStringList> rows;
    if (!query.exec(QStringLiteral("select mdatetime, murl from tberrans order by rowid")))
        return rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString()});
    return rows;
}

// An HTTP server that only counts the requests it gets.
class CountingServer
{
public:
    CountingServer()
    {
        // The pattern matches every path, so a request for a wrong address is counted as well. The
        // handler is set before the server starts.
        m_server.http().Get(".*", [this](const httplib::Request&, httplib::Response& response) {
            ++m_requests;
            response.set_content("<ul><li>颜色:红色</li></ul>", "text/html; charset=utf-8");
        });
        m_server.start();
    }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(path);
    }
    int requests() const { return m_requests; }

private:
    LoopbackServer m_server;
    // Atomic because httplib runs handlers on its own threads while the test reads the count from
    // the main one.
    std::atomic<int> m_requests{0};
};

// The source labels a search writes, in order. Sources are asked one after the other until one has
// a value, so kSource2 means that the first found nothing and the second was asked too.
const QStringList kSource1 = {"fromd answer11:", "fromq answer44:"};
const QStringList kSource2 = {"fromd answer11:", "fromd answer22:", "fromq answer44:"};
// Expected both when the third source answers and when none does; the outcome and the found value
// tell these cases apart.
const QStringList kSource3 = {
    "fromd answer11:", "fromd answer22:", "fromd answer33:", "fromq answer44:"};
// The first source's value holds numeric character references, so the two lines of
// decodeCharRefs() come before the closing one.
const QStringList kDecoded = {
    "fromd answer11:", "findreplace:", "通过网页调用js获取答案:", "fromq answer44:"};

} // namespace

class TestAnswerFinder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void extractPair_data();
    void extractPair();
    void extractQuestion_data();
    void extractQuestion();

    void scriptLiteralBody_data();
    void scriptLiteralBody();
    void decodeCharRefs_data();
    void decodeCharRefs();
    void decodeCharRefsWithoutPage();
    void decodeCharRefsWithoutLiteral();
    void decodeCharRefsChecksLengthFirst_data();
    void decodeCharRefsChecksLengthFirst();
    void decodeCharRefsReplacesThePageWhole();
    void deliveredPageIsUsable();
    void decodingPageInItsOwnFolder();

    void pluginPageSource();
    void pluginMissingOrBroken();

    void itemPrefixesFromConfig_data();
    void itemPrefixesFromConfig();

    void findAnswer_data();
    void findAnswer();
    void findAnswerScrollsToTop();
    void decodedAnswerTwice();
    void noItemLinkFetchesNothing();
    // Last: the application has begun to quit from here on.
    void quitDuringSearchIsInterrupted();

private:
    QString programFolder() const { return m_folder->path(); }
    QString pagePath() const { return programFolder() + QLatin1Char('/') + G_ANSWERFILE; }
    QString configPath() const { return programFolder() + QLatin1Char('/') + G_CONFIGFILE; }
    void servePluginPage(const QByteArray& bytes);
    // The application page's markup as the tab takes it after the load.
    QString loadApplication(int itemId);

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QTemporaryDir> m_scratch;
    RecordDatabase m_records;
    std::unique_ptr<TrialSite> m_site;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEnginePage> m_page;
    // main/itemprefixes as each test's load gave them.
    QStringList m_itemPrefixes;
};

void TestAnswerFinder::initTestCase()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_scratch->isValid());
    QVERIFY(copyFile(QStringLiteral(PINDOR_FAKE_SOURCE),
                     programFolder() + QLatin1Char('/') + G_SOURCELIB));

    m_site = std::make_unique<TrialSite>();
    QVERIFY(m_site->start());
    QVERIFY(copyFile(QStringLiteral(PINDOR_DIST_DIR "/cxauto.xdv"), configPath()));
    m_site->pointConfigAt(configPath());
    QSettings(configPath(), QSettings::IniFormat)
        .setValue(QStringLiteral("main/itemprefixes"), m_site->itemPagePrefixes());
    QVERIFY(m_records.open(m_scratch->filePath(QStringLiteral("PindorS")), programFolder()));

    m_profile = std::make_unique<QWebEngineProfile>();
    m_page = std::make_unique<QWebEnginePage>(m_profile.get());
}

// Every test starts with the delivered page and the configuration pointing at the site.
void TestAnswerFinder::init()
{
    QVERIFY(copyFile(QStringLiteral(PINDOR_DIST_DIR "/geans.xde"), pagePath()));
    ConfigStore config(nullptr, programFolder());
    config.loadConfig();
    m_itemPrefixes = config.trialSettings().itemPrefixes;
    servePluginPage({});
}

// Sets the page that the fake plug-in hands out. The path travels in an environment variable,
// which works because the plug-in is loaded into this process. Empty bytes leave the path pointing
// at a file that does not exist, so the plug-in has no page to give.
void TestAnswerFinder::servePluginPage(const QByteArray& bytes)
{
    const QString served = m_scratch->filePath(QStringLiteral("served.html"));
    QFile::remove(served);
    if (!bytes.isEmpty())
        QVERIFY(writeFile(served, bytes));
    qputenv("PINDOR_FAKE_SOURCE_PAGE", served.toLocal8Bit());
}

QString TestAnswerFinder::loadApplication(int itemId)
{
    // The spy must exist before load() is called, or a quick loadFinished could be missed. A
    // failed load, a timeout and markup that never arrives all give an empty string, which callers
    // check for.
    QSignalSpy loaded(m_page.get(), &QWebEnginePage::loadFinished);
    m_page->load(m_site->applicationUrl(itemId));
    if (!loaded.wait(AnswerFinder::kPageTimeoutMs) || !loaded.first().first().toBool())
        return {};
    QString markup;
    bool received = false;
    // toHtml() returns at once and delivers the markup later through the event loop. A flag of its
    // own marks the arrival, so the wait does not depend on what the markup holds.
    m_page->toHtml([&](const QString& html) {
        markup = html;
        received = true;
    });
    return QTest::qWaitFor([&] { return received; }, AnswerFinder::kPageTimeoutMs) ? markup
                                                                                   : QString();
}

void TestAnswerFinder::extractPair_data()
{
    // foundBefore is the flag's value going in. A complete pair sets it and a missing first start
    // clears it. Where the first start is there but something later is missing or empty, the rows
    // expect the flag to keep its value: "no first end" goes in true and comes out true.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("foundBefore");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("foundAfter");

    QTest::newRow("both pairs") << "x<q>Q</q> <a>L</b>y" << false << QStringList{"Q", "L"} << true;
    QTest::newRow("first occurrences")
        << "<q>A</q><a>1</b><q>B</q><a>2</b>" << false << QStringList{"A", "1"} << true;
    // The pair <a>early</b> lies before the first pair and is passed over, so the second value is
    // L.
    QTest::newRow("second searched after the first")
        << "<a>early</b><q>Q</q><a>L</b>" << false << QStringList{"Q", "L"} << true;
    QTest::newRow("no first start") << "<a>L</b>" << true << QStringList{} << false;
    QTest::newRow("empty text") << "" << true << QStringList{} << false;
    QTest::newRow("no first end") << "<q>Q <a>L</b>" << true << QStringList{} << true;
    QTest::newRow("first end only before") << "</q><q>Q<a>L</b>" << true << QStringList{} << true;
    QTest::newRow("empty first") << "<q></q><a>L</b>" << false << QStringList{} << false;
    QTest::newRow("no second start") << "<q>Q</q> L</b>" << false << QStringList{} << false;
    QTest::newRow("second start only before")
        << "<a>L</b><q>Q</q>" << true << QStringList{} << true;
    QTest::newRow("no second end") << "<q>Q</q><a>L" << false << QStringList{} << false;
    // The only </b> comes before <a>, so it cannot close it. The whole list then stays empty; the
    // first value is not returned alone.
    QTest::newRow("second end before its start")
        << "<q>Q</q></b><a>L" << false << QStringList{} << false;
    QTest::newRow("empty second") << "<q>Q</q><a></b>" << true << QStringList{} << true;
}

void TestAnswerFinder::extractPair()
{
    QFETCH(QString, text);
    QFETCH(bool, foundBefore);
    QFETCH(QStringList, expected);
    QFETCH(bool, foundAfter);

    bool found = foundBefore;
    // The marks are plain strings, not matching tags: here <a> is closed by </b>.
    const QStringList list =
        AnswerFinder::extractPair(&found, QStringLiteral("<q>"), QStringLiteral("</q>"),
                                  QStringLiteral("<a>"), QStringLiteral("</b>"), text);
    QCOMPARE(list, expected);
    QCOMPARE(found, foundAfter);
}

void TestAnswerFinder::extractQuestion_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("itemLink");

    // The two wordings a question can have. In the first it stands in quotes after 属性描述, in the
    // second it follows 申请问题. Both are followed by the link to the item.
    const QString attribute =
        QStringLiteral("<p>请到<a href=\"#\">属性描述</a>中&nbsp;\"<em>%1</em>\"&nbsp;里找答案,"
                       "<a href=\"%2\" target=\"_blank\">宝贝详情</a></p>");
    const QString plain = QStringLiteral(
        "<p>申请问题 : <em>%1</em> 答案在<a href=\"%2\" target=\"_blank\">这里</a></p>");
    const QString tmall = QStringLiteral("http://detail.example.test/item.htm?id=7");
    const QString taobao = QStringLiteral("http://item.example.test/item.htm?id=3");

    QTest::newRow("attribute form")
        << attribute.arg("颜色分类", tmall) << true << "颜色分类" << tmall;
    QTest::newRow("plain form") << plain.arg("型号", taobao) << true << "型号" << taobao;
    QTest::newRow("attribute form first")
        << plain.arg("型号", taobao) + attribute.arg("颜色分类", tmall) << true << "颜色分类"
        << tmall;
    // The start of the attribute form is there but not its full frame, so the search falls back to
    // the plain form.
    QTest::newRow("plain form after an incomplete attribute form")
        << "属性描述</a>中&nbsp;\"<em>颜色" + plain.arg("型号", taobao) << true << "型号" << taobao;
    // The semicolon of the entity becomes an ampersand: "id=12&amp;spm=a1" turns into
    // "id=12&amp&spm=a1". A server then reads id=12, a stray amp and spm=a1, so the item number
    // stays intact.
    QTest::newRow("ampersand entity")
        << attribute.arg("规格", "http://item.example.test/item.htm?id=12&amp;spm=a1") << true
        << "规格"
        << "http://item.example.test/item.htm?id=12&amp&spm=a1";
    // A question whose link is refused is still handed back, with an empty link and found set to
    // false. This differs from the last two rows, where no complete question and link exist and
    // both strings stay as they were.
    QTest::newRow("foreign link") << plain.arg("色号", "http://shop.example.test/item.htm?id=10")
                                  << false << "色号"
                                  << "";
    // The prefixes are compared as plain text from the link's first character, so another scheme,
    // other capitals or a leading character are each enough to refuse it.
    QTest::newRow("secure address is not an item page")
        << plain.arg("色号", "https://item.example.test/item.htm?id=10") << false << "色号"
        << "";
    QTest::newRow("prefix compared case-sensitively")
        << plain.arg("色号", "HTTP://item.example.test/item.htm?id=10") << false << "色号"
        << "";
    QTest::newRow("prefix must start the link")
        << plain.arg("色号", "x" + taobao) << false << "色号"
        << "";
    QTest::newRow("no question") << "<p>试用品申请成功后需提交试用报告</p>" << false << "unchanged"
                                 << "unchanged";
    QTest::newRow("question without link")
        << "申请问题 : <em>型号</em> 没有链接" << false << "unchanged"
        << "unchanged";
}

void TestAnswerFinder::extractQuestion()
{
    const QStringList prefixes = {QStringLiteral("http://item.example.test/item.htm"),
                                  QStringLiteral("http://detail.example.test/item.htm")};
    QFETCH(QString, html);
    QFETCH(bool, found);
    QFETCH(QString, question);
    QFETCH(QString, itemLink);

    bool gotFound = !found;
    QString gotQuestion = QStringLiteral("unchanged");
    QString gotLink = QStringLiteral("unchanged");
    AnswerFinder::extractQuestion(&gotFound, &gotQuestion, &gotLink, html, prefixes);
    QCOMPARE(gotFound, found);
    QCOMPARE(gotQuestion, question);
    QCOMPARE(gotLink, itemLink);
}

void TestAnswerFinder::scriptLiteralBody_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << "中国";
    QTest::newRow("quote and backslash") << "中\"A\\B\\";
    // Unescaped, this backslash would swallow the closing quote of the literal.
    QTest::newRow("trailing backslash") << "A\\";
    QTest::newRow("quote and semicolon") << "\";var x = 1;";
    // A raw line break may not stand inside a quoted script literal, and older script engines
    // refuse U+2028 there as well.
    QTest::newRow("line breaks") << "a\nb\r\nc\u2028d";
    // An HTML parser ends the script element at </script> even inside a string, so the text must
    // not reach the page in this form.
    QTest::newRow("script end") << "</script><script>alert(1)</script>";
    QTest::newRow("empty") << "";
}

// The literal written into the page is found again and reads back as the text.
void TestAnswerFinder::scriptLiteralBody()
{
    QFETCH(QString, text);

    // The second variable puts more quotes behind the literal. Its end has to be found at the
    // first unescaped quote; a search for the last one would run on into "x".
    const QString page = "<script>var code = \"" + AnswerFinder::scriptLiteralBody(text) +
                         "\";\nvar other = \"x\";</script>";
    QCOMPARE(codeLiteralValue(page), text);
    QVERIFY(!AnswerFinder::scriptLiteralBody(text).contains(QLatin1Char('<')));
    QVERIFY(!AnswerFinder::scriptLiteralBody(text).contains(QLatin1Char('\n')));
}

void TestAnswerFinder::decodeCharRefs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("decimal") << "&#20013;&#22269;"
                             << "中国";
    // The hexadecimal form is accepted with a small and a capital X. 4E2D is 20013 and 56FD is
    // 22269, so the result is the same as in the row above.
    QTest::newRow("hexadecimal") << "&#x4E2D;&#X56FD;"
                                 << "中国";
    QTest::newRow("among text") << "A&#66;C"
                                << "ABC";
    QTest::newRow("quote and backslash") << "&#20013;&#22269;&#34;A\\B&#92;"
                                         << "中国\"A\\B\\";
    QTest::newRow("raw quote and semicolon") << "&#65;\";x"
                                             << "A\";x";
    QTest::newRow("trailing backslash") << "&#65;\\"
                                        << "A\\";
    // Tags in the text must come back as text and not be taken for markup.
    QTest::newRow("script end") << "&#65;</script><b>"
                                << "A</script><b>";
    QTest::newRow("line break") << "&#65;\nB"
                                << "A\nB";
    // The digits end at B, which is no decimal digit, so 65 is read and B stays as a letter.
    QTest::newRow("without semicolon") << "&#65B"
                                       << "AB";
    // 1114112 is hexadecimal 110000, one more than the last code point 10FFFF, so the replacement
    // character stands in for it.
    QTest::newRow("beyond Unicode") << "&#1114112;x"
                                    << "\uFFFDx";
    // Only numeric references are decoded; named ones pass through unchanged.
    QTest::newRow("named entity stays") << "&#65;&amp;"
                                        << "A&amp;";
    // The page's own script holds this word too: only the literal may change.
    QTest::newRow("text found elsewhere in the page") << "textContent"
                                                      << "textContent";
}

void TestAnswerFinder::decodeCharRefs()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const AnswerFinder finder(m_itemPrefixes, programFolder());
    MessageCapture capture;
    QCOMPARE(finder.decodeCharRefs(text), expected);
    QCOMPARE(capture.labels(), (QStringList{"findreplace:", "通过网页调用js获取答案:"}));
    QCOMPARE(codeLiteralValue(QString::fromUtf8(readAll(pagePath()))), text);

    // The rewritten page stays usable, and the old text is what gets replaced.
    QCOMPARE(finder.decodeCharRefs(QStringLiteral("&#49;&#50;")), QStringLiteral("12"));
    QCOMPARE(capture.valueOf(QStringLiteral("findreplace:")),
             AnswerFinder::scriptLiteralBody(QString()));
}

void TestAnswerFinder::decodeCharRefsWithoutPage()
{
    const AnswerFinder finder(m_itemPrefixes, m_scratch->path());
    MessageCapture capture;
    QCOMPARE(finder.decodeCharRefs(QStringLiteral("&#65;")), QString());
    QCOMPARE(capture.labels(), QStringList{"打开文件失败 名称:"});
}

// A page that lost its literal would decode some other text: nothing is run.
void TestAnswerFinder::decodeCharRefsWithoutLiteral()
{
    const QByteArray broken =
        "<script>function tryalert(){document.querySelector(\"div[id=divCode]\")"
        ".textContent=\"wrong\";}</script><div id=\"divCode\"></div>";
    QVERIFY(writeFile(pagePath(), broken));
    const AnswerFinder finder(m_itemPrefixes, programFolder());
    QCOMPARE(finder.decodeCharRefs(QStringLiteral("&#65;")), QString());
    QCOMPARE(readAll(pagePath()), broken);
}

void TestAnswerFinder::decodeCharRefsChecksLengthFirst_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");

    const QString a = QStringLiteral("&#65;");
    // Each reference decodes to one character, so 21 of them are one too many although the text
    // itself is much longer.
    QTest::newRow("21 references") << a.repeated(21) << QString();
    // The letters a to t are 20 characters and the reference adds the 21st.
    QTest::newRow("plain text and one reference")
        << QStringLiteral("abcdefghijklmnopqrst&#x4E2D;") << QString();
    // Each of these takes two UTF-16 units in a QString, so 11 of them count as 22.
    QTest::newRow("11 characters beyond the first plane")
        << QStringLiteral("&#128512;").repeated(11) << QString();
    QTest::newRow("20 references") << a.repeated(20) << QStringLiteral("A").repeated(20);
    // Encoded blanks may be trimmed away afterwards: they do not count.
    QTest::newRow("20 and encoded blanks")
        << QStringLiteral("&#32;&#x3000;") + a.repeated(20) + QStringLiteral(" &#9;")
        << QStringLiteral(" \u3000") + QStringLiteral("A").repeated(20) + QStringLiteral(" \t");
}

// A text that cannot decode to an answer of at most 20 characters leaves the
// page file untouched and comes back as it was.
void TestAnswerFinder::decodeCharRefsChecksLengthFirst()
{
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    const QByteArray before = readAll(pagePath());
    const AnswerFinder finder(m_itemPrefixes, programFolder());
    if (decoded.isEmpty()) {
        QCOMPARE(finder.decodeCharRefs(text), text);
        QCOMPARE(readAll(pagePath()), before);
    } else {
        QCOMPARE(finder.decodeCharRefs(text), decoded);
        QCOMPARE(codeLiteralValue(QString::fromUtf8(readAll(pagePath()))), text);
    }
}

// A reader that opened the page before the rewrite still reads the old page
// whole: the new one was renamed into place, not written over it.
void TestAnswerFinder::decodeCharRefsReplacesThePageWhole()
{
    const QByteArray before = readAll(pagePath());
    QFile reader(pagePath());
    QVERIFY(reader.open(QIODevice::ReadOnly));
    const AnswerFinder finder(m_itemPrefixes, programFolder());
    QCOMPARE(finder.decodeCharRefs(QStringLiteral("&#20013;")), QStringLiteral("中"));
    QCOMPARE(reader.readAll(), before);
    QCOMPARE(codeLiteralValue(QString::fromUtf8(readAll(pagePath()))), QStringLiteral("&#20013;"));
    // Nothing but the page itself is left beside it.
    const QStringList left =
        QDir(programFolder()).entryList({QStringLiteral("geans.xde*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{QStringLiteral("geans.xde")});
}

// The delivered page holds one `code` literal, empty, and a tryalert() that
// writes into the div.
void TestAnswerFinder::deliveredPageIsUsable()
{
    const QString page = QString::fromUtf8(readAll(pagePath()));
    QCOMPARE(codeLiteralValue(page), QString());
    // With a second literal it would no longer be certain that the one rewritten is the one the
    // script decodes.
    QCOMPARE(page.count(QStringLiteral("var code")), 1);
    QVERIFY(page.contains(QStringLiteral("function tryalert()")));
    QVERIFY(page.contains(QStringLiteral("div[id=divCode]")));
    QVERIFY(page.contains(QStringLiteral("id=\"divCode\"")));
}

// An installed program rewrites its own copy of the page in the user's
// cache; the plug-in is still looked for in the program's folder only.
void TestAnswerFinder::decodingPageInItsOwnFolder()
{
    QTemporaryDir pageFolder;
    const QString page = pageFolder.filePath(G_ANSWERFILE);
    QVERIFY(copyFile(QStringLiteral(PINDOR_DIST_DIR "/geans.xde"), page));
    const QByteArray untouched = readAll(pagePath());

    const AnswerFinder finder(m_itemPrefixes, programFolder(), pageFolder.path());
    QCOMPARE(finder.decodingPagePath(), page);
    QCOMPARE(finder.pluginPath(), programFolder() + QLatin1Char('/') + G_SOURCELIB);
    QCOMPARE(finder.decodeCharRefs(QStringLiteral("&#x4E2D;&#25991;")), QStringLiteral("中文"));
    QCOMPARE(codeLiteralValue(QString::fromUtf8(readAll(page))),
             QStringLiteral("&#x4E2D;&#25991;"));
    QCOMPARE(readAll(pagePath()), untouched);
}

void TestAnswerFinder::pluginPageSource()
{
    const QString pageText = QStringLiteral(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
        "</head><body><ul><li>伞面材质:碰击布</li></ul></body></html>");
    servePluginPage(QTextCodec::codecForName("GBK")->fromUnicode(pageText));

    const AnswerFinder finder(m_itemPrefixes, programFolder());
    const QString url = QStringLiteral("http://127.0.0.1:1/item.htm?id=13&名=伞");
    QCOMPARE(finder.pluginPageSource(url), pageText);

    QLibrary library(finder.pluginPath());
    using LastUrl = const char* (*)();
    const auto lastUrl = reinterpret_cast<LastUrl>(library.resolve("last_url"));
    QVERIFY(lastUrl);
    QCOMPARE(QString::fromUtf8(lastUrl()), url);
}

void TestAnswerFinder::pluginMissingOrBroken()
{
    const AnswerFinder finder(m_itemPrefixes, m_scratch->path());
    QFile::remove(finder.pluginPath());
    QCOMPARE(finder.pluginPageSource(QStringLiteral("http://127.0.0.1:1/item.htm")), QString());

    QVERIFY(writeFile(finder.pluginPath(), "this is no library"));
    QCOMPARE(finder.pluginPageSource(QStringLiteral("http://127.0.0.1:1/item.htm")), QString());
}

void TestAnswerFinder::itemPrefixesFromConfig_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QStringList>("expected");

    // Also the default: a missing key and an empty value both lead to this list.
    const QStringList shops = {"http://detail.tmall.com/item.htm",
                               "http://item.taobao.com/item.htm"};
    QTest::newRow("delivered file") << readAll(PINDOR_DIST_DIR "/cxauto.xdv") << shops;
    QTest::newRow("no key") << QByteArray("[main]\nautologin=0\n") << shops;
    QTest::newRow("empty value") << QByteArray("[main]\nitemprefixes=\n") << shops;
    QTest::newRow("one prefix") << QByteArray("[main]\nitemprefixes=http://a.test/item.htm\n")
                                << QStringList{"http://a.test/item.htm"};
    // The values are split at the comma, and the blank after it does not become part of the second
    // prefix.
    QTest::newRow("list")
        << QByteArray("[main]\nitemprefixes=http://a.test/item.htm, http://b.test/i.htm\n")
        << QStringList{"http://a.test/item.htm", "http://b.test/i.htm"};
}

void TestAnswerFinder::itemPrefixesFromConfig()
{
    QFETCH(QByteArray, ini);
    QFETCH(QStringList, expected);

    QCOMPARE(m_itemPrefixes, m_site->itemPagePrefixes());
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath(G_CONFIGFILE), ini));
    ConfigStore config(nullptr, folder.path());
    config.loadConfig();
    QCOMPARE(config.trialSettings().itemPrefixes, expected);
    QCOMPARE(G_MAIN_ITEMPREFIXES, expected);
}

void TestAnswerFinder::findAnswer_data()
{
    QTest::addColumn<int>("itemId");
    QTest::addColumn<QByteArray>("pluginPage");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("answer");
    // The debug lines between the item link and the final answer.
    QTest::addColumn<QStringList>("stages");
    // What the last source stage found, before the cleaning.
    QTest::addColumn<QString>("found");
    // An item page without the value: the caller records the miss.
    QTest::addColumn<int>("missed");

    const int answered = AnswerFinder::Answered;
    const auto answerOf = [](int id) { return SiteCatalogue::item(id)->answer; };
    const QByteArray umbrella = QTextCodec::codecForName("GBK")->fromUnicode(
        QStringLiteral("<html><head><meta charset=\"gbk\"></head><body><ul>"
                       "<li>伞面材质:&nbsp;碰击布</li></ul></body></html>"));

    QTest::newRow("colon") << 1 << QByteArray() << answered << answerOf(1) << kSource1 << "红色"
                           << 0;
    QTest::newRow("colon and non-breaking space")
        << 2 << QByteArray() << answered << answerOf(2) << kSource1 << "&nbsp;小米" << 0;
    QTest::newRow("two non-breaking spaces") << 18 << QByteArray() << answered << answerOf(18)
                                             << kSource1 << "&nbsp;灰色&nbsp;条纹" << 0;
    QTest::newRow("plain form, localhost link")
        << 3 << QByteArray() << answered << answerOf(3) << kSource1 << "X100" << 0;
    QTest::newRow("ampersand entity in the link")
        << 12 << QByteArray() << answered << answerOf(12) << kSource1 << "软毛" << 0;
    QTest::newRow("script-inserted line")
        << 4 << QByteArray() << answered << answerOf(4) << kSource2 << "中国大陆" << 0;
    QTest::newRow("GBK declared in the header")
        << 5 << QByteArray() << answered << answerOf(5) << kSource1 << "纯棉" << 0;
    QTest::newRow("GBK declared in the page")
        << 6 << QByteArray() << answered << answerOf(6) << kSource1 << "&nbsp;均码" << 0;
    QTest::newRow("numeric references, quote and backslash")
        << 7 << QByteArray() << answered << answerOf(7) << kDecoded
        << "&#20013;&#22269;&#34;A\\B&#92;" << 0;
    QTest::newRow("20 characters")
        << 8 << QByteArray() << answered << answerOf(8) << kSource1 << answerOf(8) << 0;
    QTest::newRow("21 characters") << 9 << QByteArray() << int(AnswerFinder::TooLong) << answerOf(9)
                                   << kSource1 << answerOf(9) << 0;
    QTest::newRow("answered by the plug-in")
        << 13 << umbrella << answered << "碰击布" << kSource3 << "&nbsp;碰击布" << 0;
    // Shops that write the colon full-width, alone and beside the written one.
    const auto gbkPage = [](const QString& lines) {
        return QTextCodec::codecForName("GBK")->fromUnicode(
            QStringLiteral("<html><head><meta charset=\"gbk\"></head><body><ul>") + lines +
            QStringLiteral("</ul></body></html>"));
    };
    QTest::newRow("full-width colon and non-breaking space")
        << 13 << gbkPage(QStringLiteral("<li title=\"\">伞面材质：&nbsp;碰击布</li>")) << answered
        << "碰击布" << kSource3 << "&nbsp;碰击布" << 0;
    QTest::newRow("full-width colon among written ones")
        << 13
        << gbkPage(QStringLiteral("<li>品牌:&nbsp;Pindor</li><li>伞面材质：涤纶</li>"
                                  "<li>屏幕分辨率：&nbsp;1920*1080</li>"))
        << answered << "涤纶" << kSource3 << "涤纶" << 0;
    QTest::newRow("written colon before the full-width one")
        << 13 << gbkPage(QStringLiteral("<li>伞面材质：甲</li><li>伞面材质:乙</li>")) << answered
        << "乙" << kSource3 << "乙" << 0;
    QTest::newRow("unanswered") << 13 << QByteArray() << int(AnswerFinder::NoValue) << ""
                                << kSource3 << "" << 1;
    QTest::newRow("foreign link") << 10 << QByteArray() << int(AnswerFinder::NoQuestion)
                                  << "previous" << QStringList{} << "" << 0;
    QTest::newRow("trial report") << 11 << QByteArray() << answered << answerOf(11) << QStringList{}
                                  << "" << 0;
    QTest::newRow("foreign link on a report item")
        << 19 << QByteArray() << answered << answerOf(19) << QStringList{} << "" << 0;
}

void TestAnswerFinder::findAnswer()
{
    QFETCH(int, itemId);
    QFETCH(QByteArray, pluginPage);
    QFETCH(int, outcome);
    QFETCH(QString, answer);
    QFETCH(QStringList, stages);
    QFETCH(QString, found);
    QFETCH(int, missed);

    servePluginPage(pluginPage);
    const QString html = loadApplication(itemId);
    QVERIFY(!html.isEmpty());
    const QList<QStringList> rowsBefore = unansweredRows(m_records);

    const AnswerFinder finder(m_itemPrefixes, programFolder());
    QString question = QStringLiteral("previous question");
    QString gotAnswer = QStringLiteral("previous");
    MessageCapture capture;
    QString itemLink;
    const int gotOutcome = finder.findAnswer(m_page.get(), html, &question, &gotAnswer, &itemLink);

    QCOMPARE(gotOutcome, outcome);
    QCOMPARE(gotAnswer, answer);
    const SiteItem* item = SiteCatalogue::item(itemId);
    if (!item->question.isEmpty())
        QCOMPARE(question, item->question);
    QCOMPARE(capture.labels(),
             QStringList({"list", "问题是:", "答案网址:"}) + stages + QStringList{"答案是:"});
    const QStringList fetches = stages.filter(QStringLiteral("fromd answer"));
    if (!fetches.isEmpty()) {
        QCOMPARE(capture.valueOf(fetches.last()), found);
        QCOMPARE(capture.valueOf(QStringLiteral("答案是:")), answer);
    }

    // The finder records nothing: the miss is recorded with the link it gives.
    QCOMPARE(unansweredRows(m_records), rowsBefore);
    if (missed) {
        QCOMPARE(itemLink, capture.valueOf(QStringLiteral("答案网址:")));
        // No account logged in: only the unanswered table gets a row.
        TrialRecorder(m_records).saveUnanswered(itemLink, html, m_page->url().toString(),
                                                QString());
        const QList<QStringList> rows = unansweredRows(m_records);
        QCOMPARE(rows.size(), rowsBefore.size() + 1);
        QCOMPARE(rows.last().at(1), m_site->itemUrl(itemId).toString());
        const QDateTime when =
            QDateTime::fromString(rows.last().at(0), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QVERIFY(when.isValid());
        QVERIFY(qAbs(when.secsTo(QDateTime::currentDateTime())) < 120);
    }
}

void TestAnswerFinder::findAnswerScrollsToTop()
{
    const QString html = loadApplication(1);
    QVERIFY(!html.isEmpty());
    const auto scrollY = [this] {
        QVariant value;
        m_page->runJavaScript(QStringLiteral("window.scrollY"),
                              [&](const QVariant& result) { value = result; });
        return QTest::qWaitFor([&] { return value.isValid(); }) ? value.toInt() : -1;
    };
    m_page->runJavaScript(QStringLiteral("document.body.style.height = '5000px';"
                                         "window.scrollTo(0, 1200);"));
    QTRY_COMPARE(scrollY(), 1200);

    QString question;
    QString answer;
    const AnswerFinder finder(m_itemPrefixes, programFolder());
    QCOMPARE(finder.findAnswer(m_page.get(), html, &question, &answer), AnswerFinder::Answered);
    QTRY_COMPARE(scrollY(), 0);
}

// The second search decodes from the page the first one rewrote.
void TestAnswerFinder::decodedAnswerTwice()
{
    const QString html = loadApplication(7);
    QVERIFY(!html.isEmpty());
    const AnswerFinder finder(m_itemPrefixes, programFolder());
    for (int round = 0; round < 2; ++round) {
        QString question;
        QString answer;
        MessageCapture capture;
        QCOMPARE(finder.findAnswer(m_page.get(), html, &question, &answer), AnswerFinder::Answered);
        QCOMPARE(answer, SiteCatalogue::item(7)->answer);
        const QString raw = capture.valueOf(QStringLiteral("fromd answer11:"));
        QCOMPARE(capture.valueOf(QStringLiteral("findreplace:")),
                 round == 0 ? QString() : AnswerFinder::scriptLiteralBody(raw));
    }
}

// A link outside the item pages, or none at all, is never fetched.
void TestAnswerFinder::noItemLinkFetchesNothing()
{
    CountingServer server;
    const QStringList prefixes = {server.url(QStringLiteral("/item.htm"))};
    const QString page = QStringLiteral(
        "<p>申请问题 : <em>颜色</em> <a href=\"%1\" target=\"_blank\">宝贝详情</a></p>");
    const AnswerFinder finder(prefixes, programFolder());
    const int rowsBefore = unansweredRows(m_records).size();

    QString question;
    QString answer;
    QCOMPARE(finder.findAnswer(nullptr, page.arg(server.url("/item.htm?id=1")), &question, &answer),
             AnswerFinder::Answered);
    QCOMPARE(answer, QStringLiteral("红色"));
    const int fetched = server.requests();
    QCOMPARE(fetched, 1);

    QCOMPARE(
        finder.findAnswer(nullptr, page.arg(server.url("/other.htm?id=1")), &question, &answer),
        AnswerFinder::NoQuestion);
    QCOMPARE(finder.findAnswer(nullptr, QStringLiteral("<p>申请问题 : <em>颜色</em></p>"),
                               &question, &answer),
             AnswerFinder::NoQuestion);
    QCOMPARE(server.requests(), fetched);
    QCOMPARE(unansweredRows(m_records).size(), rowsBefore);
}

// Every wait returns at once after quit; an empty answer then means nothing,
// and the outcome says so, so that no caller records a miss.
void TestAnswerFinder::quitDuringSearchIsInterrupted()
{
    QTcpServer silent; // accepts and never answers
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString item = QStringLiteral("http://127.0.0.1:%1/item.htm").arg(silent.serverPort());
    const QString page = QStringLiteral(
        "<p>申请问题 : <em>颜色</em> <a href=\"%1?id=1\" target=\"_blank\">宝贝详情</a></p>");
    const AnswerFinder finder({item}, programFolder());
    const int rowsBefore = unansweredRows(m_records).size();

    bool searched = false;
    AnswerFinder::Outcome outcome = AnswerFinder::Answered;
    QTimer::singleShot(0, [&] {
        QString question;
        QString answer;
        outcome = finder.findAnswer(nullptr, page.arg(item), &question, &answer);
        searched = true;
    });
    QTimer::singleShot(1000, qApp, &QCoreApplication::quit);
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::exec();

    QVERIFY(searched);
    QCOMPARE(outcome, AnswerFinder::Interrupted);
    // It ended on the quit, long before any of the sources' time limits.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(unansweredRows(m_records).size(), rowsBefore);
}

PINDOR_TEST_MAIN(TestAnswerFinder)

#include "tst_answerfinder.moc"
