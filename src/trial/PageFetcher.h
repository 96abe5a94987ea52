// Reads a page's text for the answer search and the category tree: either
// the raw body of an anonymous GET, decoded by its charset, or the markup a
// hidden browser holds once the page's scripts ran.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class QWebEnginePage;

class PageFetcher
{
public:
    PageFetcher() = delete;

    // An anonymous GET whose body is returned as text; redirects are not
    // followed. Waits at most `timeoutMs` and then returns what has arrived.
    // A page larger than kMaxPageBytes is dropped unread: the text is empty.
    static QString fetchSource(const QString& url, int timeoutMs = 30000);
    static constexpr qint64 kMaxPageBytes = 4 * 1024 * 1024;
    // Decodes a page by the charset its Content-Type names, else by its meta
    // tag, else by the local code page.
    static QString decode(const QByteArray& body, const QByteArray& contentType = {});

    // Waits at most `timeoutMs` for the load and the markup, then returns
    // what the page holds; a server that never answers cannot hang the caller.
    static QString loadHtml(const QUrl& url, int timeoutMs = 30000);
    // The same in a page the caller owns.
    static QString loadHtml(QWebEnginePage& page, const QUrl& url, int timeoutMs);
};
