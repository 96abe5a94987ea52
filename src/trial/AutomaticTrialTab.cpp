#include "AutomaticTrialTab.h"

#include "CategoryPicker.h"
#include "ListWalker.h"
#include "TrialView.h"
#include "app/Globals.h"
#include "widgets/DialogLook.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

AutomaticTrialTab::AutomaticTrialTab(SessionLogin* login, const TrialSettings* settings,
                                     ConfigStore* config, RecordDatabase* records, QWidget* parent)
    : TrialTab(parent)
{
    // Before the view: whoever listens to the view hears of a load once the
    // walk has handled it.
    showWalk(new AutomaticWalk(login, settings, config, records, this));
}

AutomaticTrialTab::AutomaticTrialTab(AutomaticWalk* walk, QWidget* parent) : TrialTab(parent)
{
    showWalk(walk);
}

void AutomaticTrialTab::showWalk(AutomaticWalk* walk)
{
    m_walk = walk;
    buildWidgets();
    attachSession(m_walk);
    // With the view it walks on.
    m_walk->setListWalking(
        new ListWalker(m_view, m_walk->login(), m_walk->settings(), m_walk->records(), this));
    connect(m_walk, &AutomaticWalk::sigClickPosition, this, &AutomaticTrialTab::sigClickPosition);
    connect(m_walk, &AutomaticWalk::sigClickItem, this, &AutomaticTrialTab::sigClickItem);
    connect(m_walk, &AutomaticWalk::sigWalkEnded, this, &AutomaticTrialTab::sigWalkEnded);
    connect(m_walk, &AutomaticWalk::sigApplyVerdict, this, &AutomaticTrialTab::sigApplyVerdict);
    connect(m_walk, &AutomaticWalk::sigNotice, this, &AutomaticTrialTab::showNotice);
}

AutomaticTrialTab::~AutomaticTrialTab()
{
    // The view goes before the page it shows.
    delete m_view;
}

void AutomaticTrialTab::buildWidgets()
{
    m_view = new TrialView(m_walk->browser(), this);
    connect(m_view, &QWebEngineView::loadProgress, this, &AutomaticTrialTab::slotUrlProgress);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(
        new QLabel(QStringLiteral("<font color='red'>说明:进入到淘宝试用页面，如果5秒钟后还没有开始"
                                  "自动试用，请点击功能设置，重新设置随机自动试用参数</font>"),
                   this),
        0, Qt::AlignLeft);
    m_startButton = new QPushButton(QStringLiteral("开始自动试用"), this);
    connect(m_startButton, &QPushButton::clicked, this, &AutomaticTrialTab::slotStartButton);
    styleButton(m_startButton, QStringLiteral(":/image/content/answer.png"));
    buttonRow->addWidget(m_startButton, 0, Qt::AlignHCenter);
    buttonRow->addStretch();

    auto* column = new QVBoxLayout;
    column->addLayout(buttonRow);
    column->addWidget(m_view);
    column->addWidget(createProgressBar());
    setLayout(column);
}

void AutomaticTrialTab::slotStartButton()
{
    qDebug("点击自动试用开始按钮");
    auto* picker = new CategoryPicker(this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowTitle(QStringLiteral("自动试用商品种类"));
    connect(picker, &CategoryPicker::sigCategoriesChosen, this,
            &AutomaticTrialTab::slotCategoriesChosen);
    // Not reused: a new start builds a new picker from the lists of then.
    connect(picker, &CategoryPicker::sigCategoriesChosen, picker, &QObject::deleteLater);
    picker->show();
    picker->move((G_SCREENWIDTH - picker->width()) / 2, (G_SCREENHEIGHT - picker->height()) / 2);
}

void AutomaticTrialTab::slotCategoriesChosen()
{
    m_walk->start();
}

void AutomaticTrialTab::slotOpenUrl(const QUrl& url)
{
    m_walk->openLink(url);
}

void AutomaticTrialTab::slotUrlProgress(int value)
{
    showLoadProgress(value);
}

void AutomaticTrialTab::slotSettingsChanged()
{
    m_walk->onSettingsChanged();
}

void AutomaticTrialTab::showNotice(const QString& text)
{
    DialogLook::showMessage(QStringLiteral("提示"), text, this);
}
