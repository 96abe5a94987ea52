// A page's text, read by an anonymous GET with its charset or by a hidden
// browser after its scripts ran, from the practice centre and small servers.
#include "TestRunner.h"
#include "TrialSite.h"
#include "trial/PageFetcher.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextCodec>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "TestSupport.h"

#include "LoopbackServer.h"

#include <thread>

namespace {

QByteArray gbk(const QString& text)
{
    return QTextCodec::codecForName("GBK")->fromUnicode(text);
}

// A page whose visible text only exists after its script ran.
const char* kScriptedPage = R"(<html><head><title>t</title></head><body>
<div id="target">before</div>
<script>document.getElementById('target').textContent = 'written by ' + 'script';</script>
</body></html>)";

class LocalSite
{
public:
    LocalSite()
    {
        m_server.http().Get("/page", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kScriptedPage, "text/html; charset=utf-8");
        });
        m_server.start();
    }
    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.port()).arg(path));
    }

private:
    LoopbackServer m_server;
};

} // namespace

class TestPageFetcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fetchSource_data();
    void fetchSource();
    void fetchSourceClosedPort();
    void fetchSourceGivesUpOnSilentServer();
    void fetchSourceDropsOversizedPages_data();
    void fetchSourceDropsOversizedPages();
    void decode_data();
    void decode();
    void loadHtmlRunsScripts();
    void loadHtmlOnClosedPortReturns();
    void loadHtmlGivesUpOnSilentServer();
    void lateLoadFinishedDoesNotEndTheWait();

private:
    TrialSite m_site;
};

void TestPageFetcher::initTestCase()
{
    QVERIFY(m_site.start());
}

void TestPageFetcher::fetchSource_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("absent");

    QTest::newRow("utf-8") << "/item.htm?id=1"
                           << "<li>颜色分类:红色</li>"
                           << "";
    QTest::newRow("gbk named by the header") << "/item.htm?id=5"
                                             << "<li>材质:纯棉</li>"
                                             << "";
    QTest::newRow("gbk named by the meta tag") << "/item.htm?id=6"
                                               << "<li>尺码:&nbsp;均码</li>"
                                               << "";
    QTest::newRow("redirect") << "/redirect"
                              << "moved to /my.htm"
                              << "我的收货地址";
    // Anonymous: no login cookie reaches the site, so it sends to the login page.
    QTest::newRow("no cookies") << "/my.htm"
                                << ""
                                << "我的收货地址";
}

void TestPageFetcher::fetchSource()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QFETCH(QString, absent);

    const QString source = PageFetcher::fetchSource(m_site.url(path).toString());
    QVERIFY2(source.contains(expected), qPrintable(source.left(400)));
    if (!absent.isEmpty())
        QVERIFY(!source.contains(absent));
}

void TestPageFetcher::fetchSourceClosedPort()
{
    const quint16 port = TestSupport::closedLocalPort();

    QElapsedTimer clock;
    clock.start();
    const QString source =
        PageFetcher::fetchSource(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    QVERIFY(source.isEmpty());
    // It came back on the refused connection, not on the 30 s limit.
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
}

void TestPageFetcher::fetchSourceGivesUpOnSilentServer()
{
    QElapsedTimer clock;
    clock.start();
    const QString source = PageFetcher::fetchSource(m_site.url("/hang?ms=30000").toString(), 800);
    const qint64 waited = clock.elapsed();
    QVERIFY(source.isEmpty());
    // It waited for the limit and no longer.
    QVERIFY2(waited >= 700 && waited < 15000, qPrintable(QString::number(waited)));
}

void TestPageFetcher::fetchSourceDropsOversizedPages_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("kept");

    const qint64 cap = PageFetcher::kMaxPageBytes;
    QTest::newRow("just under the cap") << cap - 64 << true << true;
    QTest::newRow("announced, far above") << 64 * cap << true << false;
    QTest::newRow("not announced, far above") << 64 * cap << false << false;
    QTest::newRow("not announced, just above") << cap + 4096 << false << false;
}

// A real HTTP answer of `size` bytes, sent as fast as the client takes them;
// the server counts what it could send before the client hung up.
void TestPageFetcher::fetchSourceDropsOversizedPages()
{
    QFETCH(qint64, size);
    QFETCH(bool, announced);
    QFETCH(bool, kept);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    qint64 sent = 0;
    bool hungUp = false;
    const QByteArray chunk(256 * 1024, 'a');
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket* peer = server.nextPendingConnection();
        const auto sendMore = [&, peer] {
            while (sent < size && peer->bytesToWrite() < 4 * chunk.size()) {
                const QByteArray part =
                    chunk.left(int(std::min<qint64>(chunk.size(), size - sent)));
                peer->write(part);
                sent += part.size();
            }
            if (sent >= size)
                peer->disconnectFromHost();
        };
        QObject::connect(peer, &QTcpSocket::disconnected, &server, [&] { hungUp = true; });
        QObject::connect(peer, &QTcpSocket::bytesWritten, peer, sendMore);
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                          "Connection: close\r\n";
        if (announced)
            head += "Content-Length: " + QByteArray::number(size) + "\r\n";
        peer->write(head + "\r\n");
        sendMore();
    });

    const QString source = PageFetcher::fetchSource(
        QStringLiteral("http://127.0.0.1:%1/big.htm").arg(server.serverPort()), 60000);
    if (kept) {
        QCOMPARE(source.size(), size);
        return;
    }
    QVERIFY(source.isEmpty());
    // The client closed the connection; of a huge page it took in only a few
    // times the cap (what the kernel buffers on the way included).
    QTRY_VERIFY(hungUp);
    if (size > 16 * PageFetcher::kMaxPageBytes)
        QVERIFY2(sent < 8 * PageFetcher::kMaxPageBytes, qPrintable(QString::number(sent)));
}

void TestPageFetcher::decode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");

    const QString cotton = QStringLiteral("<p>材质:纯棉</p>");
    const QByteArray gbkMeta = "<html><head><meta http-equiv=\"Content-Type\" "
                               "content=\"text/html; charset=gbk\"></head>";
    const QByteArray html5Meta = "<html><head><meta charset=\"gb2312\"></head>";
    QTest::newRow("header") << gbk(cotton) << QByteArray("text/html; charset=GBK") << cotton;
    QTest::newRow("quoted header")
        << gbk(cotton) << QByteArray("text/html;charset=\"gbk\"") << cotton;
    QTest::newRow("meta tag") << gbkMeta + gbk(cotton) << QByteArray("text/html")
                              << QString::fromLatin1(gbkMeta) + cotton;
    QTest::newRow("html5 meta tag")
        << html5Meta + gbk(cotton) << QByteArray() << QString::fromLatin1(html5Meta) + cotton;
    QTest::newRow("unknown header charset, meta tag")
        << gbkMeta + gbk(cotton) << QByteArray("text/html; charset=x-nonsense")
        << QString::fromLatin1(gbkMeta) + cotton;
    QTest::newRow("header before meta tag")
        << gbkMeta + cotton.toUtf8() << QByteArray("text/html; charset=utf-8")
        << QString::fromLatin1(gbkMeta) + cotton;
    QTest::newRow("nothing declared") << cotton.toUtf8() << QByteArray() << cotton;

    // 镕 is in GBK but not in GB2312: every such label reads as GB18030.
    const QString beyondGb2312 = QStringLiteral("<p>品牌:朱镕</p>");
    const QByteArray wide = QTextCodec::codecForName("GB18030")->fromUnicode(beyondGb2312);
    for (const char* label : {"gb2312", "GB2312", "gbk", "x-gbk", "GB18030"}) {
        QTest::addRow("%s in the header", label)
            << wide << QByteArray("text/html; charset=") + label << beyondGb2312;
        const QByteArray meta = QByteArray("<meta charset=\"") + label + "\">";
        QTest::addRow("%s in the meta tag", label)
            << meta + wide << QByteArray() << QString::fromLatin1(meta) + beyondGb2312;
    }
}

void TestPageFetcher::decode()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(PageFetcher::decode(body, contentType), text);
}

void TestPageFetcher::loadHtmlRunsScripts()
{
    LocalSite site;
    const QString html = PageFetcher::loadHtml(site.url("/page"));
    QVERIFY2(html.contains("written by script"), qPrintable(html));
    QVERIFY(!html.contains(">before<"));
}

void TestPageFetcher::loadHtmlOnClosedPortReturns()
{
    const quint16 port = TestSupport::closedLocalPort();

    QElapsedTimer clock;
    clock.start();
    const QString html =
        PageFetcher::loadHtml(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)), 60000);
    // It came back on the failed load, not on the time limit, with what the
    // page then holds: the browser's own report of the refused connection.
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(html.contains("ERR_CONNECTION_REFUSED"), qPrintable(html));
}

void TestPageFetcher::loadHtmlGivesUpOnSilentServer()
{
    QTcpServer silent; // accepts and never answers
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QElapsedTimer clock;
    clock.start();
    const QString html = PageFetcher::loadHtml(
        QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())), 1500);
    QVERIFY2(clock.elapsed() >= 1500, qPrintable(QString::number(clock.elapsed()) + html));
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
}

// A page that loads again sends a second loadFinished while the markup of
// the first load is on its way; that must not end the wait for it. Here
// the second one is sent by hand, right after the first.
void TestPageFetcher::lateLoadFinishedDoesNotEndTheWait()
{
    LocalSite site;
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    bool repeated = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [&] {
        if (repeated)
            return;
        repeated = true;
        QTimer::singleShot(0, &page, [&page] { emit page.loadFinished(true); });
    });
    const QString html = PageFetcher::loadHtml(page, site.url("/page"), 30000);
    QVERIFY(repeated);
    QVERIFY2(html.contains("written by script"), qPrintable(html));
}

PINDOR_TEST_MAIN(TestPageFetcher)
#include "tst_pagefetcher.moc"
