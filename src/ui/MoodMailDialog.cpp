#include "ui/MoodMailDialog.h"

#include "app/Globals.h"
#include "mail/MailHosts.h"
#include "mail/Smtp.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "widgets/DialogLook.h"
#include "widgets/ToolButton.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kWidth = 443;
constexpr int kHeight = 360;
constexpr int kMoodButtonHeight = 155;

const QString kTitle = QStringLiteral("提示");
const QString kFillInFirst =
    QStringLiteral("<font color='red' size=5><B>请先填写好邮件信息！</B><BR></font>");
const QString kUnsupportedService =
    QStringLiteral("<font color='red' "
                   "size=5><B>请检查邮箱设置，支持163，126，qq邮箱，其他暂不支持！</B><BR></font>");
const QString kAlreadyToday =
    QStringLiteral("<font color='red' size=5><B>今天已经提交过了！感谢您的参与！</B><BR></font>");
const QString kThanks = QStringLiteral(
    "<font color='red' size=5><B>感谢您的参与！请注意每个月月末的邮件。</B><BR></font>");

QString explanation()
{
    const QStringList lines = {
        QStringLiteral("说明:"),
        QStringLiteral("1:为感谢很多忠实客户对我们一如既往的支持，我们特别新建此版块。"),
        QStringLiteral("2:每天点击试用后的心情图标，会向我们发送一封邮件，每个月月底"),
        QStringLiteral("如有中奖我们会将中奖的消息通过邮件的形式通知给你。"),
        QStringLiteral("5:如有安全软件阻止发送，请点允许即可。"),
        QStringLiteral("6:每天点一下，给你送惊喜！"),
        QString(),
        QStringLiteral("设置发送的邮箱地址(支持163，126，qq邮箱，其他暂不支持):"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString senderFor(const QString& address)
{
    return QLatin1Char('<') + address + QLatin1Char('>');
}

QStringList feedbackRecipients()
{
    return {QLatin1Char('<') + G_MAIL_FEEDBACK + QLatin1Char('>')};
}

// Subject and body alike.
QString mailText(int clickCount)
{
    return QStringLiteral("kefuQQ:") + G_SHOW_QQ + QStringLiteral(" 点击次数:") +
           QString::number(clickCount);
}

} // namespace

MoodMailDialog::MoodMailDialog(QWidget* parent) : QDialog(parent)
{
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("有奖参与"));
    setWindowIcon(QIcon(QStringLiteral(":/image/title/jiang.png")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    DialogLook::setBackColor(this, 255, 255, 255);

    auto* explanationLabel = new QLabel(explanation(), this);
    explanationLabel->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 4, 9, 9);
    layout->setSpacing(4);
    layout->addLayout(buildMoodRow());
    layout->addWidget(explanationLabel);
    layout->addLayout(buildSmtpRow());
    layout->addLayout(buildAccountRow());

    showClickCount(G_MAIL_CLICKNUM);
    m_saveCheck->setFocus();
    fillSavedAccount();
    connect(m_saveCheck, &QCheckBox::stateChanged, this, &MoodMailDialog::slotSaveMailCheck);
}

MoodMailDialog::~MoodMailDialog() = default;

QLayout* MoodMailDialog::buildMoodRow()
{
    auto* laugh =
        new ToolButton(QStringLiteral(":/image/sysButton/Laugh.png"), this, kMoodButtonHeight);
    laugh->setText(QStringLiteral("<font color='blue'>Pindor今天很给力</font>"));
    laugh->setObjectName(QStringLiteral("laughButton"));
    auto* sad =
        new ToolButton(QStringLiteral(":/image/sysButton/Sad.png"), this, kMoodButtonHeight);
    sad->setText(QStringLiteral("<font color='blue'>Pindor今天不给力</font>"));
    sad->setObjectName(QStringLiteral("sadButton"));
    // Either mood counts the same; the mood itself is not sent.
    connect(laugh, &ToolButton::myToolClicked, this, [this] { slotTurnPage(QStringLiteral("0")); });
    connect(sad, &ToolButton::myToolClicked, this, [this] { slotTurnPage(QStringLiteral("1")); });

    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    m_countLabel->setAlignment(Qt::AlignCenter);

    auto* row = new QHBoxLayout;
    row->addWidget(laugh);
    row->addWidget(m_countLabel, 1);
    row->addWidget(sad);
    return row;
}

QLayout* MoodMailDialog::buildSmtpRow()
{
    auto* hint =
        new QLabel(QStringLiteral("如设置成qq邮箱，请将smtp服务开启，否则我们无法收到"), this);
    auto* button = new QPushButton(QStringLiteral("开启smtp方法"), this);
    button->setObjectName(QStringLiteral("smtpHelpButton"));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, &MoodMailDialog::slotMailUse);

    auto* row = new QHBoxLayout;
    row->addWidget(hint);
    row->addWidget(button);
    return row;
}

QLayout* MoodMailDialog::buildAccountRow()
{
    m_addressEdit = new QLineEdit(this);
    m_addressEdit->setObjectName(QStringLiteral("addressEdit"));
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_saveCheck = new QCheckBox(QStringLiteral("自动保存"), this);
    m_saveCheck->setObjectName(QStringLiteral("saveCheck"));

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("邮箱地址:"), this));
    row->addWidget(m_addressEdit, 3);
    row->addWidget(new QLabel(QStringLiteral("密码:"), this));
    row->addWidget(m_passwordEdit, 2);
    row->addWidget(m_saveCheck);
    return row;
}

void MoodMailDialog::fillSavedAccount()
{
    if (G_MAIL_SAVE != 1)
        return;
    m_addressEdit->setText(G_MAIL_ADDRESS);
    m_passwordEdit->setText(G_MAIL_PASSWD);
    m_saveCheck->setChecked(true);
}

void MoodMailDialog::showClickCount(int count)
{
    m_countLabel->setText(QStringLiteral("<font size=8>%1</font>").arg(count));
}

void MoodMailDialog::slotTurnPage(const QString& /*mood*/)
{
    const QString address = m_addressEdit->text().trimmed();
    const QString password = m_passwordEdit->text().trimmed();
    if (address.isEmpty() || password.isEmpty()) {
        DialogLook::showMessage(kTitle, kFillInFirst, this);
        return;
    }
    // A line break in the address or the subject would add lines of its own
    // to the mail: such a mail is no mail of a supported mailbox.
    if (MailHosts::forAddress(address).isEmpty() ||
        !Smtp::isSendable(senderFor(address), feedbackRecipients(),
                          mailText(G_MAIL_CLICKNUM + 1))) {
        DialogLook::showMessage(kTitle, kUnsupportedService, this);
        return;
    }
    const QDate today = QDate::currentDate();
    if (G_MAIL_CLICKDATE == today) {
        DialogLook::showMessage(kTitle, kAlreadyToday, this);
        close();
        return;
    }
    // The day counts as soon as the click is accepted, sent or not.
    ConfigStore::store(QStringLiteral("mail/clicknum"), G_MAIL_CLICKNUM, G_MAIL_CLICKNUM + 1);
    ConfigStore::store(QStringLiteral("mail/clickdate"), G_MAIL_CLICKDATE, today,
                       today.toString(QStringLiteral("yyyy-MM-dd")));
    showClickCount(G_MAIL_CLICKNUM);
    sendMail();
    DialogLook::showMessage(kTitle, kThanks, this);
    close();
}

void MoodMailDialog::sendMail()
{
    m_address = m_addressEdit->text().trimmed();
    m_password = m_passwordEdit->text().trimmed();
    m_port = QString::number(G_MAIL_SMTPPORT);
    m_host = MailHosts::forAddress(m_address);
    m_from = senderFor(m_address);
    m_to = feedbackRecipients();
    const QString text = mailText(G_MAIL_CLICKNUM);

    // Owned by the application: the mail goes on after this dialog is gone.
    new Smtp(m_host, m_port, m_address, m_password, m_from, m_to, text, text,
             QCoreApplication::instance());

    qDebug().noquote() << "m_smtpserver" << m_host;
    qDebug().noquote() << "m_serverPort" << m_port;
    qDebug().noquote() << "m_username" << m_address;
    qDebug().noquote() << "m_from" << m_from;
    qDebug().noquote() << "subject" << text;
    qDebug().noquote() << "content" << text;
    qDebug().noquote() << "m_tolist" << m_to.join(QStringLiteral(", "));
    qDebug() << "sendmail finish";
}

void MoodMailDialog::done(int result)
{
    ConfigStore::store(QStringLiteral("mail/address"), G_MAIL_ADDRESS,
                       m_addressEdit->text().trimmed(),
                       ConfigStore::encodeBase64Text(m_addressEdit->text()));
    if (!ConfigStore::storePassword(QStringLiteral("mail/passwd"), G_MAIL_PASSWD,
                                    m_passwordEdit->text().trimmed(), m_passwordEdit->text()))
        DialogLook::showMessage(kTitle, ConfigStore::PasswordNotSealedText, this);
    QDialog::done(result);
}

void MoodMailDialog::slotSaveMailCheck(int state)
{
    ConfigStore::store(QStringLiteral("mail/save"), G_MAIL_SAVE, state == Qt::Checked ? 1 : 0);
}

void MoodMailDialog::slotMailUse()
{
    QDesktopServices::openUrl(QUrl(G_MAIL_HELPURL));
    QDesktopServices::openUrl(QUrl(G_MAIL_HOMEURL));
}
