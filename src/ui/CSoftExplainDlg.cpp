#include "ui/CSoftExplainDlg.h"

#include "ui/CHelpBrowser.h"
#include "widgets/DialogLook.h"

#include <QDesktopServices>
#include <QIcon>
#include <QVBoxLayout>

CSoftExplainDlg::CSoftExplainDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    DialogLook::setBackColor(this, 255, 255, 255);
    setWindowIcon(QIcon(QStringLiteral(":/image/title/explain.png")));

    auto* layout = new QVBoxLayout(this);
    auto* browser = new CHelpBrowser(QStringLiteral(":/html/explain.html"), this);
    connect(browser, &QTextBrowser::anchorClicked, this, &CSoftExplainDlg::anchorClickedSlot);
    layout->addWidget(browser);

    setFixedSize(506, 440);
}

void CSoftExplainDlg::anchorClickedSlot(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
