#include "TabHost.h"

#include "app/Globals.h"
#include "trial/TrialTab.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

TabHost::TabHost(const QString& title)
    : m_title(title), m_tipLabel(new QLabel(this)), m_tabs(new QTabWidget(this))
{
    setWindowTitle(title);
    // The clicker clicks only while the program's own window is in front:
    // here that is this window of the test's process.
    G_EXENAME = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    G_WINDOWTITLE = title;
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_tipLabel);
    column->addWidget(m_tabs);
}

void TabHost::addTab(TrialTab* tab, const QString& label)
{
    // A child of the tab widget, not a dialog window of its own.
    m_tabs->addTab(tab, label);
    tab->setMainWindow(this, m_title);
    connect(tab, &TrialTab::sigTipChanged, m_tipLabel, &QLabel::setText);
    connect(tab, &TrialTab::sigCountsChanged, this, [this](int successes, int failures) {
        m_counts = {successes, failures};
    });
}

void TabHost::setCurrentTab(TrialTab* tab)
{
    m_tabs->setCurrentWidget(tab);
}

bool TabHost::showAndWait()
{
    setGeometry(0, 0, 1200, 760);
    // This only asks for the window; the wait handles events until it is exposed.
    show();
    return QTest::qWaitForWindowExposed(this);
}
