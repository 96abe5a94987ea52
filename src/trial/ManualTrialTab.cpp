#include "ManualTrialTab.h"

#include "ManualSession.h"
#include "TrialView.h"
#include "widgets/DialogLook.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ManualTrialTab::ManualTrialTab(SessionLogin* login, const TrialSettings* settings,
                               RecordDatabase* records, QWidget* parent)
    : TrialTab(parent)
{
    // Before the view: whoever listens to the view (the runs, the tests)
    // hears of a load once the session has handled it.
    showSession(new ManualSession(login, settings, records, this));
}

ManualTrialTab::ManualTrialTab(ManualSession* session, QWidget* parent) : TrialTab(parent)
{
    showSession(session);
}

void ManualTrialTab::showSession(ManualSession* session)
{
    DialogLook::setMainBackColor(this);
    m_session = session;
    buildWidgets();
    attachSession(m_session);
    connect(m_session, &ManualSession::sigAnswerReady, m_answerButton, &QPushButton::setEnabled);
    connect(m_session, &ManualSession::sigLoggedIn, this, &ManualTrialTab::sigLoggedIn);
    connect(m_session, &ManualSession::sigSyncFinished, this, &ManualTrialTab::sigSyncFinished);
    m_session->start();
}

ManualTrialTab::~ManualTrialTab()
{
    // The view goes before the page it shows.
    delete m_view;
}

void ManualTrialTab::buildWidgets()
{
    auto* column = new QVBoxLayout;
    auto* buttonRow = new QHBoxLayout;
    m_answerButton = new QPushButton(QStringLiteral("获取答案自动试用（F2）"), this);
    m_answerButton->setShortcut(Qt::Key_F2);
    m_answerButton->setEnabled(false);
    m_findButton = new QPushButton(QStringLiteral("关键字查找或网址直达"), this);
    m_backButton = new QPushButton(QStringLiteral("返回上一页"), this);
    connect(m_answerButton, &QPushButton::clicked, this, &ManualTrialTab::slotAnswerButton);
    connect(m_findButton, &QPushButton::clicked, this, &ManualTrialTab::slotFindKeyButton);
    styleButton(m_findButton, QStringLiteral(":/image/content/find.png"));
    styleButton(m_answerButton, QStringLiteral(":/image/content/answer.png"));
    styleButton(m_backButton, QStringLiteral(":/image/content/return.png"));
    buttonRow->addWidget(m_findButton);
    buttonRow->addWidget(m_answerButton);
    buttonRow->addWidget(m_backButton);

    // The session follows the page's loads and links itself.
    m_view = new TrialView(m_session->browser(), this);
    connect(m_view, &QWebEngineView::loadProgress, this, &ManualTrialTab::slotUrlProgress);
    connect(m_backButton, &QPushButton::clicked, m_view, &QWebEngineView::back);

    column->addLayout(buttonRow);
    column->addWidget(m_view);
    column->addWidget(createProgressBar());
    setLayout(column);
}

QString ManualTrialTab::homeAddress() const
{
    return m_session->homeAddress();
}

QString ManualTrialTab::answer() const
{
    return m_session->answer();
}

bool ManualTrialTab::isSyncing() const
{
    return m_session->isSyncing();
}

QStringList ManualTrialTab::syncList() const
{
    return m_session->syncList();
}

int ManualTrialTab::successCount() const
{
    return m_session->successCount();
}

int ManualTrialTab::failureCount() const
{
    return m_session->failureCount();
}

bool ManualTrialTab::applyPending() const
{
    return m_session->applyPending();
}

void ManualTrialTab::stopSync()
{
    m_session->stopSync();
}

void ManualTrialTab::restartLogin()
{
    m_session->restartLogin();
}

void ManualTrialTab::slotAnswerButton()
{
    m_session->apply();
}

void ManualTrialTab::slotReplayUrls(const QStringList& urls)
{
    m_session->replay(urls);
}

void ManualTrialTab::slotFindKeyButton()
{
    qDebug("点击关键字查找按钮");
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("查找"));
    dialog->setFixedSize(508, 105);
    DialogLook::setMainBackColor(dialog);

    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(new QLabel(QStringLiteral("关键字或网址:"), dialog));
    m_keywordBox = new QLineEdit(dialog);
    firstRow->addWidget(m_keywordBox);
    auto* secondRow = new QHBoxLayout;
    auto* sure = new QPushButton(QStringLiteral("确定"), dialog);
    secondRow->addStretch();
    secondRow->addWidget(sure);
    secondRow->addStretch();
    connect(sure, &QPushButton::clicked, this, &ManualTrialTab::slotStartFind);
    connect(sure, &QPushButton::clicked, dialog, &QDialog::close);

    auto* column = new QVBoxLayout(dialog);
    column->addLayout(firstRow);
    column->addLayout(secondRow);
    dialog->show();
}

void ManualTrialTab::slotStartFind()
{
    if (m_keywordBox)
        m_session->find(m_keywordBox->text());
}

void ManualTrialTab::slotUrlProgress(int value)
{
    showLoadProgress(value);
}
