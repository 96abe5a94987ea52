#include "trial/AnswerFinder.h"

#include "app/Globals.h"
#include "app/ProgramFolders.h"
#include "app/QuitWatcher.h"
#include "trial/MarkedText.h"
#include "trial/PageFetcher.h"
#include "trial/TrialMarkers.h"

#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLibrary>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <memory>
#include <utility>

using namespace TrialMarkers;

namespace {

const QString kDecodingScript =
    QStringLiteral("tryalert();"
                   "(function () {"
                   "  var shown = document.querySelector(\"div[id=divCode]\");"
                   "  return shown ? shown.textContent : \"\";"
                   "})();");

// The plug-in's export: the caller pops the argument, the library keeps the text.
extern "C" {
typedef const char* (*GetSourceFunction)(const char* url);
}

void logValue(const char* label, const QString& value)
{
    qDebug().noquote() << label << value;
}

// The decoding page's references: "&#20013;", "&#x4E2D;", the ";" optional.
const QRegularExpression& characterReference()
{
    static const QRegularExpression reference(
        QStringLiteral("&#(?:[xX]([0-9A-Fa-f]+)|([0-9]+));?"));
    return reference;
}

// What one reference becomes on the page, in UTF-16 units that survive a
// trim: a blank may be trimmed away, a character beyond the first plane
// takes two, anything the page cannot decode one.
int unitsOfReference(const QRegularExpressionMatch& match)
{
    bool ok = false;
    const uint value = match.capturedLength(1) > 0 ? match.captured(1).toUInt(&ok, 16)
                                                   : match.captured(2).toUInt(&ok, 10);
    if (!ok || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 1;
    if (value > 0xFFFF)
        return 2;
    return QChar::isSpace(value) ? 0 : 1;
}

// The fewest characters the text can have once decoded and trimmed: a text
// above the answer's limit now stays above it.
qsizetype leastDecodedLength(const QString& text)
{
    qsizetype length = 0;
    qsizetype plainFrom = 0;
    const auto countPlain = [&](qsizetype to) {
        for (qsizetype at = plainFrom; at < to; ++at)
            length += text.at(at).isSpace() ? 0 : 1;
    };
    QRegularExpressionMatchIterator matches = characterReference().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        countPlain(match.capturedStart());
        length += unitsOfReference(match);
        plainFrom = match.capturedEnd();
    }
    countPlain(text.size());
    return length;
}

// A quote is escaped when an odd run of backslashes stands right before it.
bool isEscaped(const QString& text, qsizetype quote, qsizetype floor)
{
    qsizetype backslashes = 0;
    for (qsizetype at = quote - 1; at >= floor && text.at(at) == QLatin1Char('\\'); --at)
        ++backslashes;
    return backslashes % 2 == 1;
}

} // namespace

AnswerFinder::AnswerFinder(QStringList itemPrefixes)
    : AnswerFinder(std::move(itemPrefixes), ProgramFolders::current().programFolder(),
                   ProgramFolders::current().decodingPageFolder())
{
}

AnswerFinder::AnswerFinder(QStringList itemPrefixes, QString programFolder, QString pageFolder)
    : m_itemPrefixes(std::move(itemPrefixes)), m_programFolder(std::move(programFolder)),
      m_pageFolder(std::move(pageFolder))
{
    if (m_pageFolder.isEmpty())
        m_pageFolder = m_programFolder;
    // Watching from now on, so that a quit during a search is seen.
    QuitWatcher::instance();
}

QString AnswerFinder::decodingPagePath() const
{
    return m_pageFolder + QLatin1Char('/') + G_ANSWERFILE;
}

QString AnswerFinder::pluginPath() const
{
    return m_programFolder + QLatin1Char('/') + G_SOURCELIB;
}

AnswerFinder::Outcome AnswerFinder::findAnswer(QWebEnginePage* page, const QString& pageHtml,
                                               QString* question, QString* answer,
                                               QString* link) const
{
    QString ownQuestion;
    QString ownAnswer;
    QString ownLink;
    QString& asked = question ? *question : ownQuestion;
    QString& answered = answer ? *answer : ownAnswer;
    QString& itemLink = link ? *link : ownLink;

    bool found = false;
    extractQuestion(&found, &asked, &itemLink, pageHtml, m_itemPrefixes);
    logValue("问题是:", asked);
    logValue("答案网址:", itemLink);

    Outcome outcome = NoQuestion;
    if (!found) {
        if (pageHtml.contains(TrialReportNote)) {
            answered = TrialReportAnswer;
            outcome = Answered;
        }
    } else {
        QString value = answerFromSources(itemLink, asked);
        if (value.startsWith(NonBreakingSpace))
            value.remove(NonBreakingSpace);
        if (!value.isEmpty() && value.contains(CharacterReference))
            value = decodeCharRefs(value).trimmed();
        logValue("fromq answer44:", value);
        answered = value;
        if (value.isEmpty())
            outcome = QuitWatcher::hasBegun() ? Interrupted : NoValue;
        else
            outcome = value.size() > kMaxAnswerLength ? TooLong : Answered;
    }

    logValue("答案是:", answered);
    if (outcome == Answered && page)
        page->runJavaScript(QStringLiteral("window.scrollTo(0, 0);"),
                            QWebEngineScript::ApplicationWorld);
    return outcome;
}

QString AnswerFinder::answerFromSources(const QString& itemLink, const QString& question) const
{
    // The separators' order differs per source, as each source writes the line
    // differently; the full-width colon comes only after the written two.
    const QStringList colonFirst = {AttributeColon, AttributeColonSpace, AttributeFullColon,
                                    AttributeFullColonSpace};
    const QStringList spaceFirst = {AttributeColonSpace, AttributeColon, AttributeFullColonSpace,
                                    AttributeFullColon};

    QString answer = firstValue(question, colonFirst, PageFetcher::fetchSource(itemLink));
    logValue("fromd answer11:", answer);
    if (answer.isEmpty()) {
        answer =
            firstValue(question, spaceFirst, PageFetcher::loadHtml(QUrl(itemLink), kPageTimeoutMs));
        logValue("fromd answer22:", answer);
    }
    if (answer.isEmpty()) {
        answer = firstValue(question, colonFirst, pluginPageSource(itemLink));
        logValue("fromd answer33:", answer);
    }
    return answer;
}

QString AnswerFinder::valueAfter(const QString& question, const QString& separator,
                                 const QString& source)
{
    bool ok = false;
    const QString start = QLatin1Char('>') + question + separator;
    return MarkedText::between(&ok, start, AttributeLineEnd, source).trimmed();
}

QString AnswerFinder::firstValue(const QString& question, const QStringList& separators,
                                 const QString& source)
{
    if (source.isEmpty())
        return {};
    for (const QString& separator : separators) {
        const QString value = valueAfter(question, separator, source);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

void AnswerFinder::extractQuestion(bool* found, QString* question, QString* itemLink,
                                   const QString& pageHtml, const QStringList& itemPrefixes)
{
    *found = false;
    QStringList list = extractPair(found, AttributeQuestionStart, AttributeQuestionEnd,
                                   ItemLinkStart, ItemLinkEnd, pageHtml);
    if (!*found)
        list = extractPair(found, PlainQuestionStart, PlainQuestionEnd, ItemLinkStart, ItemLinkEnd,
                           pageHtml);
    qDebug().noquote() << "list" << list;

    if (!*found || list.size() != 2)
        return;
    *question = list.at(0);
    // toHtml writes "&" in attributes as "&amp;": its ";" becomes one more separator.
    QString link = list.at(1);
    link.replace(QLatin1Char(';'), QLatin1Char('&'));
    *itemLink = link;
    if (!isItemLink(link, itemPrefixes)) {
        *found = false;
        itemLink->clear();
    }
}

QStringList AnswerFinder::extractPair(bool* found, const QString& startA, const QString& endA,
                                      const QString& startB, const QString& endB,
                                      const QString& text)
{
    const qsizetype p1 = text.indexOf(startA);
    if (p1 < 0) {
        *found = false;
        return {};
    }
    const qsizetype p2 = text.indexOf(endA, p1);
    const qsizetype firstStart = p1 + startA.size();
    if (p2 < firstStart)
        return {};
    const QString first = text.mid(firstStart, p2 - firstStart);
    if (first.isEmpty())
        return {};

    const qsizetype p3 = text.indexOf(startB, p2);
    if (p3 < 0)
        return {};
    const qsizetype p4 = text.indexOf(endB, p3);
    const qsizetype secondStart = p3 + startB.size();
    if (p4 < secondStart)
        return {};
    const QString second = text.mid(secondStart, p4 - secondStart);
    if (second.isEmpty())
        return {};

    *found = true;
    return {first, second};
}

bool AnswerFinder::isItemLink(const QString& link, const QStringList& itemPrefixes)
{
    for (const QString& prefix : itemPrefixes) {
        if (!prefix.isEmpty() && link.startsWith(prefix))
            return true;
    }
    return false;
}

QString AnswerFinder::pluginPageSource(const QString& url) const
{
    // Only the file in the program folder: never a library found along a search path.
    const QString path = pluginPath();
    if (!QFileInfo(path).isFile())
        return {};
    // The library is never unloaded: the returned texts belong to it.
    QLibrary library(path);
    const auto getSource = reinterpret_cast<GetSourceFunction>(library.resolve("get_source"));
    if (!getSource)
        return {};
    const QByteArray address = url.toUtf8();
    const char* source = getSource(address.constData());
    if (!source)
        return {};
    // No reply header here: the page's meta tag, else the local code page.
    return PageFetcher::decode(QByteArray(source));
}

QString AnswerFinder::decodeCharRefs(const QString& text) const
{
    // No answer can come of it: the page is neither rewritten nor run.
    if (leastDecodedLength(text) > kMaxAnswerLength) {
        logValue("答案太长,不解码:", text);
        return text;
    }
    const QString path = decodingPagePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        logValue("打开文件失败 名称:", path);
        return {};
    }
    QString page = QString::fromUtf8(file.readAll());
    file.close();

    qsizetype length = 0;
    const qsizetype start = codeLiteralStart(page, &length);
    logValue("findreplace:", start < 0 ? QString() : page.mid(start, length));
    // A page without its `code` literal would decode something else.
    if (start < 0)
        return {};
    // Only the literal itself: the old text may also occur in the page's script.
    page.replace(start, length, scriptLiteralBody(text));

    // Written beside it and renamed into place: a failed write or a reader at
    // the same moment never meets half a page.
    const QByteArray bytes = page.toUtf8();
    QSaveFile rewritten(path);
    if (!rewritten.open(QIODevice::WriteOnly | QIODevice::Text) ||
        rewritten.write(bytes) != bytes.size() || !rewritten.commit())
        return text;

    const QString decoded = runDecodingPage(page);
    logValue("通过网页调用js获取答案:", decoded);
    return decoded;
}

QString AnswerFinder::runDecodingPage(const QString& pageText) const
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    bool loaded = false;
    bool answered = false;
    QString decoded;

    QWebEngineProfile profile;
    auto page = std::make_unique<QWebEnginePage>(&profile);
    QObject::connect(page.get(), &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    deadline.start(kPageTimeoutMs);
    // Loaded as markup: a local file that is not named .html would show as plain text.
    page->setHtml(pageText, QUrl::fromLocalFile(decodingPagePath()));
    loop.exec();

    if (loaded) {
        // Our own decoding page: its function lives in the page's world.
        page->runJavaScript(kDecodingScript, QWebEngineScript::MainWorld,
                            [&](const QVariant& result) {
                                decoded = result.toString();
                                answered = true;
                                loop.quit();
                            });
        if (!answered) {
            deadline.start(kPageTimeoutMs);
            loop.exec();
        }
    }
    page.reset(); // before the locals that a late callback would touch
    return decoded;
}

qsizetype AnswerFinder::codeLiteralStart(const QString& page, qsizetype* length)
{
    const QString declaration = QStringLiteral("var code");
    const qsizetype at = page.indexOf(declaration);
    if (at < 0)
        return -1;
    const qsizetype open = page.indexOf(QLatin1Char('"'), at + declaration.size());
    if (open < 0)
        return -1;
    const qsizetype bodyStart = open + 1;
    for (qsizetype quote = page.indexOf(QLatin1Char('"'), bodyStart); quote >= 0;
         quote = page.indexOf(QLatin1Char('"'), quote + 1)) {
        const bool closes = quote + 1 < page.size() && page.at(quote + 1) == QLatin1Char(';');
        if (closes && !isEscaped(page, quote, bodyStart)) {
            *length = quote - bodyStart;
            return bodyStart;
        }
    }
    return -1;
}

QString AnswerFinder::scriptLiteralBody(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // ["..."]: the body lies between the array's quotes.
    QString body = QString::fromUtf8(json.mid(2, json.size() - 4));
    // "</script>" in the text must not end the page's script element.
    body.replace(QLatin1Char('<'), QStringLiteral("\\u003c"));
    body.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    body.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return body;
}
