// The clicker: presses the page's apply and submit buttons on the screen and
// watches the screen to learn whether each press took effect. It lives in a
// worker thread of its own; the trial tabs reach it only through signals.
#pragma once

#include "automation/CButtonLocator.h"
#include "automation/CScreenFingerprint.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CMouseMove : public QObject
{
    Q_OBJECT

public:
    // Pauses in milliseconds; tests shorten them, the program never does.
    using Sleeper = std::function<void(int)>;

    // Which tab asked for the apply sequence: each has a page of its own.
    enum class Request { Manual, Automatic };

    explicit CMouseMove(QObject* parent = nullptr);

    void setSleeper(Sleeper sleeper);
    // From any thread: where the buttons of `request`'s page are asked for
    // while G_MAIN_LOCATE is 1. Without one, the configured positions count.
    void setLocator(Request request, std::shared_ptr<CButtonLocator> locator);

    // From any thread: every sleep and wait returns at once, and no click is
    // made from here on. For the end of the process; there is no way back.
    void requestStop();
    bool stopRequested() const;

    // By G_MAIN_SHOWCURSOR: 1 clicks with the real pointer at screen
    // coordinates, 0 hands a press and release to the main window at window
    // coordinates without moving the pointer, anything else clicks nothing.
    // The main window is looked up by G_WINDOWTITLE on the GUI thread, the
    // title's only writer, while this thread waits.
    void clickAt(int x, int y);
    // Returns once one of this program's windows is in front, or on a stop.
    void waitOwnForeground();
    // Apply, wait for the screen to change, submit, wait again, close; with
    // G_MAIN_LOCATE on, each button where `request`'s page shows it, and with
    // G_MAIN_FAST on, at the fast pace.
    bool applySequence(Request request = Request::Manual);

    // Byte length of the rectangle's PNG encoding; a non-empty name also
    // replaces image/<name>.png in the program folder.
    int captureSize(int left, int top, int width, int height, const QString& name);
    // Polls until the screen differs from `baseline` by more than
    // G_MAIN_SHENDIFF bytes while this program is in front, at most
    // G_MAIN_WAITWIN + 1 times; every measured length goes to *lastLength.
    bool waitForChange(const QString& name, int baseline, int* lastLength);
    // The fast change test: polls every kFastPollMs or faster until more than
    // kFastChangedTiles tiles differ from `baseline` while this program is in
    // front, for at most G_MAIN_WAITWIN + 1 seconds. *last gets the last poll.
    // With the log marker on, the last poll is kept as image/<name>.png.
    bool waitForFastChange(const QString& name, const CScreenFingerprint& baseline,
                           CScreenFingerprint* last);
    // The watched rectangle's fingerprint; with the log marker on and a name,
    // also kept as image/<name>.png.
    CScreenFingerprint fingerprint(const QString& name);

    static bool ownsForeground();

    // The rectangle the change test watches, whatever the screen's size.
    static constexpr int kWatchLeft = 0;
    static constexpr int kWatchTop = 0;
    static constexpr int kWatchWidth = 1300;
    static constexpr int kWatchHeight = 845;

    // Fast pacing: time between polls, and the pause that lets the page take
    // a click or a scroll before the next step.
    static constexpr int kFastPollMs = 20;
    static constexpr int kFastSettleMs = 100;
    // About a 128 by 128 pixel area: more than a caret, a label or a hovered
    // button, far less than a dialog.
    static constexpr int kFastChangedTiles = 64;

public slots:
    void slotShouMoveMess();
    void slotZhiMoveMess();
    void slotClickPostion(int x, int y);

signals:
    void sigShouShenQFinish(bool ok);
    void sigZhiShenQFinish(bool ok);

private:
    struct StopState;
    // One look at the watched rectangle, in the measure of the pacing.
    struct Look
    {
        int size = 0;
        CScreenFingerprint print;
    };

    void sleep(int milliseconds);
    void clickScreen(const QPoint& at);
    void clickMainWindow(const QPoint& at, bool global);
    void runOnGuiThread(const std::function<void()>& work);
    std::shared_ptr<CButtonLocator> locator(Request request) const;
    std::optional<CButtonLocator::Target>
    locateButton(const std::shared_ptr<CButtonLocator>& locator, CButtonLocator::Button button);
    // Clicks the located button, else the configured position.
    void clickButton(const std::optional<CButtonLocator::Target>& target, int x, int y);
    Look look(const QString& name, bool fast);
    bool waitForLook(const QString& name, const Look& baseline, Look* last, bool fast);
    void settle(int writtenMs, bool fast);

    // Shared with work handed to the GUI thread, which may run after this object is gone.
    std::shared_ptr<StopState> m_stop;
    Sleeper m_sleeper;
    mutable std::mutex m_locatorMutex;
    std::shared_ptr<CButtonLocator> m_manualLocator;
    std::shared_ptr<CButtonLocator> m_automaticLocator;
};
