// Small shared services: message boxes, background colours, which window is
// in front and who owns it, and reading a page's markup in a hidden browser.
#pragma once

#include <QString>
#include <QUrl>

class QWebEnginePage;
class QWidget;

class CCommon
{
public:
    CCommon() = delete;

    static int showMessage(const QString& title, const QString& text, QWidget* parent);
    static void setBackColor(QWidget* widget, int red, int green, int blue);
    static void setMainBackColor(QWidget* widget);

    static bool raiseWindowByTitle(const QString& title);
    static QString foregroundTitle();
    static QString processName(quint32 processId);
    static QString foregroundProcessName();

    // Waits at most `timeoutMs` for the load and the markup, then returns
    // what the page holds; a server that never answers cannot hang the caller.
    static QString loadPageHtml(const QUrl& url, int timeoutMs = 30000);
    // The same in a page the caller owns.
    static QString loadPageHtml(QWebEnginePage& page, const QUrl& url, int timeoutMs);

    // Checks that the program folder is writable for this user and says so
    // in the log; it changes no access rights.
    static bool setFolderAccess();
};
