#include "ui/UsageHelpDialog.h"

#include "ui/HelpBrowser.h"
#include "widgets/DialogLook.h"

#include <QDesktopServices>
#include <QIcon>
#include <QVBoxLayout>

UsageHelpDialog::UsageHelpDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    DialogLook::setBackColor(this, 255, 255, 255);
    setWindowIcon(QIcon(QStringLiteral(":/image/title/explain.png")));

    auto* layout = new QVBoxLayout(this);
    auto* browser = new HelpBrowser(QStringLiteral(":/html/explain.html"), this);
    connect(browser, &QTextBrowser::anchorClicked, this, &UsageHelpDialog::anchorClickedSlot);
    layout->addWidget(browser);

    setFixedSize(506, 440);
}

void UsageHelpDialog::anchorClickedSlot(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
