#include "PageFetcher.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

namespace {

QByteArray declaredCharset(const QByteArray& contentType)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*[\"']?([^\"';\\s>/]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return charset.match(QString::fromLatin1(contentType)).captured(1).toLatin1();
}

// Pages that say gb2312 or gbk hold GBK characters beyond GB2312 as well;
// browsers read all of these labels as GB18030, which contains both.
QTextCodec* codecForLabel(const QByteArray& label)
{
    const QByteArray name = label.trimmed().toLower();
    if (name.isEmpty())
        return nullptr;
    if (name == "gb2312" || name == "gbk" || name == "x-gbk")
        return QTextCodec::codecForName("GB18030");
    return QTextCodec::codecForName(name);
}

bool startsWithByteOrderMark(const QByteArray& body)
{
    return body.startsWith("\xEF\xBB\xBF") || body.startsWith("\xFE\xFF") ||
           body.startsWith("\xFF\xFE");
}

// Where a page's meta tag names its charset.
constexpr qsizetype kHeadBytes = 1024;

} // namespace

QString PageFetcher::fetchSource(const QString& url, int timeoutMs)
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    bool tooLarge = false;

    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A page that announces or sends more than any trial page is not read
        // on; the buffer limit keeps the reading thread from running ahead.
        reply->setReadBufferSize(2 * kMaxPageBytes);
        const auto checkSize = [&] {
            tooLarge =
                reply->bytesAvailable() > kMaxPageBytes ||
                reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxPageBytes;
            if (tooLarge)
                loop.quit();
        };
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, checkSize);
        QObject::connect(reply.get(), &QIODevice::readyRead, &loop, checkSize);
        deadline.start(timeoutMs);
        loop.exec();
    }
    if (tooLarge || reply->bytesAvailable() > kMaxPageBytes) {
        reply->abort();
        return {};
    }
    const QByteArray body = reply->readAll();
    const QByteArray contentType = reply->rawHeader("Content-Type");
    reply->abort();
    return decode(body, contentType);
}

QString PageFetcher::decode(const QByteArray& body, const QByteArray& contentType)
{
    QTextCodec* codec = codecForLabel(declaredCharset(contentType));
    if (!codec && !startsWithByteOrderMark(body))
        codec = codecForLabel(declaredCharset(body.left(kHeadBytes)));
    if (!codec)
        codec = QTextCodec::codecForHtml(body, QTextCodec::codecForLocale());
    return codec->toUnicode(body);
}

QString PageFetcher::loadHtml(const QUrl& url, int timeoutMs)
{
    // An off-the-record profile of its own: no cookies shared with the trial tabs.
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    return loadHtml(page, url, timeoutMs);
}

QString PageFetcher::loadHtml(QWebEnginePage& page, const QUrl& url, int timeoutMs)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection loaded =
        QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    page.load(url);
    loop.exec();
    // A load that finishes late must not end the wait for the markup.
    QObject::disconnect(loaded);

    // Shared with the callback, which may come after this function has returned.
    struct Markup
    {
        QString html;
        bool received = false;
        QEventLoop* waiting = nullptr;
    };
    auto markup = std::make_shared<Markup>();
    markup->waiting = &loop;
    page.toHtml([markup](const QString& html) {
        markup->html = html;
        markup->received = true;
        if (markup->waiting)
            markup->waiting->quit();
    });
    if (!markup->received) {
        if (!deadline.isActive())
            deadline.start(1000);
        loop.exec();
    }
    markup->waiting = nullptr;
    return markup->html;
}
