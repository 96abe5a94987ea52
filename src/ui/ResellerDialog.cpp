#include "ui/ResellerDialog.h"

#include "ui/HelpBrowser.h"
#include "widgets/DialogLook.h"

#include <QDesktopServices>
#include <QIcon>
#include <QVBoxLayout>

ResellerDialog::ResellerDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    DialogLook::setBackColor(this, 255, 255, 255);
    setFixedSize(424, 274);
    setWindowIcon(QIcon(QStringLiteral(":/image/title/daili.png")));

    auto* layout = new QVBoxLayout(this);
    auto* browser = new HelpBrowser(QStringLiteral(":/html/daili.html"), this);
    connect(browser, &QTextBrowser::anchorClicked, this, &ResellerDialog::anchorClickedSlot);
    layout->addWidget(browser);
}

void ResellerDialog::anchorClickedSlot(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
