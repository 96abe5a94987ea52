/*
 * Wraps one built-in help page in a small fixed-size dialog and hands each clicked link to the
 * desktop. The page does not navigate by itself, so without the anchorClicked connection its links
 * would do nothing.
 */
#include "ui/CDailiDlg.h"

#include "ui/CHelpBrowser.h"
#include "widgets/DialogLook.h"

#include <QDesktopServices>
#include <QIcon>
#include <QVBoxLayout>

CDailiDlg::CDailiDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    DialogLook::setBackColor(this, 255, 255, 255);
    setFixedSize(424, 274);
    setWindowIcon(QIcon(QStringLiteral(":/image/title/daili.png")));

    auto* layout = new QVBoxLayout(this);
    auto* browser = new CHelpBrowser(QStringLiteral(":/html/daili.html"), this);
    connect(browser, &QTextBrowser::anchorClicked, this, &CDailiDlg::anchorClickedSlot);
    layout->addWidget(browser);
}

void CDailiDlg::anchorClickedSlot(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
