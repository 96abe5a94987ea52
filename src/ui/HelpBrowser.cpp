#include "ui/HelpBrowser.h"

#include <QFile>

HelpBrowser::HelpBrowser(const QString& resourcePath, QWidget* parent) : QTextBrowser(parent)
{
    setStyleSheet(QStringLiteral("QTextBrowser{border-width:0;border-style:outset}"));
    // Links go out through anchorClicked; the page itself never navigates.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setHtml(readPage(resourcePath));
}

QString HelpBrowser::readPage(const QString& resourcePath)
{
    QFile file(resourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}
