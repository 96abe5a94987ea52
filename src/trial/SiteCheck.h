// One look at the trial centre before any run: logs in with the saved login,
// reads the first list page, opens an item's application page, finds its
// answer and locates its apply button, and reports each. It applies for
// nothing: it never clicks apply or submit, and writes no record.
#pragma once

#include "trial/SiteCheckReport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class TrialView;
struct TrialSettings;

class SiteCheck : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QUrl loginUrl;
        QString user;
        QString password;
        // The first list page of the first chosen category, else the manual tab's list.
        QUrl listUrl;
        QString screenshotFile;
        int locateSetting = 0;
        // The item links whose pages the answer is looked for in.
        QStringList itemPrefixes;

        // The saved login, the addresses, the item prefixes and main/locate
        // as `trial` holds them; the screenshot goes into the per-user data folder.
        static Settings from(const TrialSettings& trial);
        // What is missing before a check can start; empty when nothing is.
        QString missingInput() const;
    };

    // `view` must be shown on the screen: the apply button is located only
    // where a click could reach it.
    SiteCheck(TrialView* view, Settings settings, QObject* parent = nullptr);

    // Starts the check; finished() follows in every case, after each wait
    // has ended within its limit.
    void start();
    bool isRunning() const { return m_step != Step::Idle && m_step != Step::Done; }
    const SiteCheckReport& report() const { return m_report; }

    // How long one page, the login or the list's drawing may take (tests shorten it).
    void setStepLimit(int ms) { m_stepLimitMs = ms; }

    // A top-level window for the check, on the screen and in front; its
    // page follows `settings` (see TrialPage), which outlive it.
    static TrialView* createView(const TrialSettings* settings);

    static constexpr int kStepLimitMs = 30000;
    // How long a list page may take to draw its items after its load.
    static constexpr int kListDrawMs = 5000;
    // Applications pages looked at before giving up on finding an open one.
    static constexpr int kItemsTried = 3;
    static const QString ScreenshotName;
    // The outline runs this far outside the button, so the button stays readable.
    static constexpr int kOutlineGap = 6;

signals:
    void finished(const SiteCheckReport& report);

private slots:
    void slotPageLoaded(bool ok);
    void slotStepTimedOut();
    void slotLookAtList();
    void slotCapture();

private:
    enum class Step { Idle, LoginPage, LoginSent, List, Application, Examining, Done };

    void load(Step step, const QUrl& url);
    void onLoginPage(bool ok);
    void onLoginAnswer(bool ok);
    void onList(bool ok);
    void onApplication(bool ok);
    void openItem(int index);
    void examineApplication(const QString& markup);
    bool hasAnswerField();
    void locateApplyButton();
    QRect applyButtonViewRect(const QPoint& global);
    bool saveScreenshot(const QRect& buttonInView);
    void stop(const QString& reason);
    void finish();

    QPointer<TrialView> m_view;
    Settings m_settings;
    SiteCheckReport m_report;
    Step m_step = Step::Idle;
    QTimer m_stepTimer;
    QTimer m_listTimer;
    QElapsedTimer m_listWaited;
    int m_stepLimitMs = kStepLimitMs;
    QList<QUrl> m_items;
    QStringList m_titles;
    int m_itemIndex = 0;
    // The located button in the view's coordinates; empty when none.
    QRect m_buttonInView;
};
