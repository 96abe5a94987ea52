// The mood-mail dialog: once a day the user clicks a mood icon and a short
// mail goes from his own mailbox, through its SMTP server, to the feedback
// mailbox, carrying the number of days he has taken part.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;

class MoodMailDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MoodMailDialog(QWidget* parent = nullptr);
    ~MoodMailDialog() override;

    void showClickCount(int count);

protected:
    // Every way out (title bar, Esc, after a mail) stores the address and the
    // password, whatever the save box says: nothing typed is lost.
    void done(int result) override;

private slots:
    void slotSaveMailCheck(int state);
    void slotTurnPage(const QString& mood);
    void slotMailUse();

private:
    QLayout* buildMoodRow();
    QLayout* buildSmtpRow();
    QLayout* buildAccountRow();
    void fillSavedAccount();
    void sendMail();

    QLineEdit* m_addressEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QString m_password;
    QString m_from;
    QStringList m_to;
    QCheckBox* m_saveCheck = nullptr;
    QString m_address;
    QString m_host;
    QString m_port;
    QLabel* m_countLabel = nullptr;
};
