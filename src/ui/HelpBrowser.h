// A borderless text browser that shows one help page of the program's
// resources and leaves every clicked link to its owner.
#pragma once

#include <QTextBrowser>

class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpBrowser(const QString& resourcePath, QWidget* parent = nullptr);

    // The page as UTF-8 text; empty when it cannot be read.
    static QString readPage(const QString& resourcePath);
};
