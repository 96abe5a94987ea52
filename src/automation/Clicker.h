// The clicker: presses the page's apply and submit buttons on the screen and
// watches the screen to learn whether each press took effect. It lives in a
// worker thread of its own; the trial tabs reach it only through signals.
#pragma once

#include "automation/ButtonLocator.h"
#include "automation/ScreenFingerprint.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class Clicker : public QObject
{
    Q_OBJECT

public:
    // Pauses in milliseconds; tests shorten them, the program never does.
    using Sleeper = std::function<void(int)>;
    // What must hold besides the change of the screen; asked on this thread.
    using Check = std::function<bool()>;

    // Which tab asked for the apply sequence: each has a page of its own.
    enum class Request { Manual, Automatic };
    Q_ENUM(Request)

    // The fast change test's reference, taken once the screen has settled:
    // the picture and the tiles that kept moving by themselves meanwhile
    // (an animation), which no later comparison counts.
    struct Baseline
    {
        ScreenFingerprint print;
        ScreenFingerprint::Mask moving;
    };

    explicit Clicker(QObject* parent = nullptr);

    void setSleeper(Sleeper sleeper);
    // From any thread: where the buttons of `request`'s page are asked for
    // while G_MAIN_LOCATE is 1, what the page shows after each step, and the
    // page's place on the screen, which the change test watches. Without
    // one, the configured positions and the written rectangle count.
    void setLocator(Request request, std::shared_ptr<ButtonLocator> locator);

    // From any thread: every sleep and wait returns at once, and no click is
    // made from here on. For the end of the process; there is no way back.
    void requestStop();
    // From the GUI thread when quitting begins: no click is made from here
    // on and every wait ends at once, except the wait for the verdict of a
    // submit already clicked, which runs to its own limit.
    void requestQuit();
    // True once a stop or a quit has ended the work in hand.
    bool stopRequested() const;
    // A submit was clicked and its verdict is not yet out.
    bool verdictOwed() const;
    // GUI thread, while quitting: runs the event loop until the verdict owed
    // (if any) has been delivered to its tab, at most the sequence's limit.
    void finishOwedVerdict();

    // By G_MAIN_SHOWCURSOR: 1 clicks with the real pointer at screen
    // coordinates, 0 hands a press and release to the main window at window
    // coordinates without moving the pointer, anything else clicks nothing.
    // The main window is looked up by G_WINDOWTITLE on the GUI thread, the
    // title's only writer, while this thread waits. False when nothing was
    // clicked (a stop, a quit, no window, no mode).
    bool clickAt(int x, int y);
    // Returns once one of this program's windows is in front: true; false on
    // a stop, or after kForegroundWaitMs of pauses with another window in
    // front (the log names the wait).
    bool waitOwnForeground();
    // Apply, wait for the screen to change, submit, wait again, close; with
    // G_MAIN_LOCATE on, each button where `request`'s page shows it and each
    // step confirmed by the page itself, and with G_MAIN_FAST on, at the
    // fast pace.
    bool applySequence(Request request = Request::Manual);

    // Byte length of the rectangle's PNG encoding; a non-empty name also
    // replaces image/<name>.png in the program folder.
    int captureSize(int left, int top, int width, int height, const QString& name);
    // Polls once a second until more than kFastChangedTiles tiles of the
    // watched rectangle outside `settled`'s moving ones differ from it while
    // this program is in front and `confirmed` (when given) holds, at most
    // G_MAIN_WAITWIN + 1 times. Each capture's PNG length goes to
    // *lastLength and the log, and decides nothing. A failed capture is no
    // change.
    bool waitForChange(const QString& name, const Baseline& settled, int* lastLength,
                       const Check& confirmed = {});
    // The fast change test's reference: looks until nothing outside the
    // moving tiles has changed for kFastQuietLooks looks (at least
    // kFastMaskLookMs, at most kFastSettleLimitMs).
    Baseline settledBaseline(const QString& name);
    // The fast change test: polls every kFastPollMs or faster until more than
    // kFastChangedTiles tiles outside the baseline's moving ones differ from
    // it, the same in two looks in a row, while this program is in front and
    // `confirmed` (when given) holds; for at most G_MAIN_WAITWIN + 1 seconds.
    // *last gets the last poll. With the log marker on, the last poll is kept
    // as image/<name>.png. A failed capture is no change.
    bool waitForFastChange(const QString& name, const Baseline& baseline, ScreenFingerprint* last,
                           const Check& confirmed = {});
    // The fast reference from `moving`, where kPreparedChecks quick looks
    // agree outside it, up to kQuickLookSmallTiles changed tiles a look,
    // which join the moving ones; nothing where the screen is still moving.
    // A non-empty `name` keeps the last look as image/<name>.png with the
    // log marker on.
    std::optional<Baseline> quickLook(const ScreenFingerprint::Mask& moving, const QString& name);
    // The watched rectangle's fingerprint; with the log marker on and a name,
    // also kept as image/<name>.png.
    ScreenFingerprint fingerprint(const QString& name);

    // The rectangle the change test watches, in the screen's device pixels:
    // the page's place while a sequence runs, else the written rectangle.
    QRect watchedRect() const { return m_watched; }

    static bool ownsForeground();

    // The written rectangle, whatever the screen's size: watched when no
    // page tells where it lies.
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
    // The look before a click: long enough to catch what animates by itself.
    static constexpr int kFastMaskLookMs = 300;
    static constexpr int kFastQuietLooks = 3;
    static constexpr int kFastSettleLimitMs = 2000;
    // A look prepared beside the answer search serves for this long; before
    // the click, this many quick looks must agree with it outside its moving
    // tiles (an animation shows within them at any common frame rate).
    static constexpr int kPreparedLimitMs = 20000;
    static constexpr int kPreparedChecks = 3;
    // At most one tile in this many may have moved by itself in a prepared
    // look: an animation, not a page still drawing.
    static constexpr int kPreparedMovingShare = 8;
    // Tiles a quick look lets change: the answer just written drawing, a
    // caret's blink; half of what makes a change, so a panel still counts.
    static constexpr int kQuickLookSmallTiles = kFastChangedTiles / 2;
    // How long a click waits for this program's window to come to the front
    // before it is given up: nobody may be there to bring it back.
    static constexpr int kForegroundWaitMs = 60000;

public slots:
    // The apply sequence on `request`'s page; its verdict goes out as
    // sigApplyFinished with the same request.
    void slotApply(Clicker::Request request);
    // `request`'s page is about to be applied for: the look for what moves
    // by itself is taken now, beside the answer search, so that the fast
    // pace needs only a short look before the apply click.
    void slotPrepareLook(Clicker::Request request);
    void slotClickPosition(int x, int y);
    // A list item's link where the page shows it: `screen` for the real
    // pointer, `global` for window events. Written pacing waits 1 s first, as
    // for a grid cell; fast pacing only lets a scroll settle, since the tab
    // asks once the link is found on the drawn list.
    void slotClickItem(const QPoint& screen, const QPoint& global, bool scrolled);

signals:
    void sigApplyFinished(Clicker::Request request, bool ok);

private:
    struct StopState;

    void sleep(int milliseconds);
    bool quitting() const;
    // Polls every `pollMs` until this program's window is in front, within
    // kForegroundWaitMs; `wait` names the wait in the log line of its limit.
    bool waitForOwnWindow(const QString& wait, int pollMs);
    // `global`: Qt's global coordinates rather than the main window's own
    // (window events) or the screen's (real pointer, always the screen's).
    bool clickAt(const QPoint& at, bool global, bool owesVerdict);
    bool clickScreen(const QPoint& at, bool owesVerdict);
    bool clickMainWindow(const QPoint& at, bool global, bool owesVerdict);
    void runOnGuiThread(const std::function<void()>& work);
    std::shared_ptr<ButtonLocator> locator(Request request) const;
    std::optional<ButtonLocator::Target> locateButton(const std::shared_ptr<ButtonLocator>& locator,
                                                      ButtonLocator::Button button);
    // The same without a word when nothing is found.
    std::optional<ButtonLocator::Target> findButton(const std::shared_ptr<ButtonLocator>& locator,
                                                    ButtonLocator::Button button);
    // The debug line for a button not found, where one was looked for.
    void tellFallback(const std::shared_ptr<ButtonLocator>& locator,
                      ButtonLocator::Button button) const;
    // Polls until the page shows its close mark (`shown`) or no longer
    // does, at most kFastSettleMs; the last look's mark.
    std::optional<ButtonLocator::Target> pollCloseMark(const std::shared_ptr<ButtonLocator>& page,
                                                       bool shown);
    // The page's own word on a step; always yes without a located page.
    Check pageShows(const std::shared_ptr<ButtonLocator>& locator,
                    ButtonLocator::Evidence evidence);
    void watchPageOf(const std::shared_ptr<ButtonLocator>& locator);
    // Clicks the located button, else the configured position.
    bool clickButton(const std::optional<ButtonLocator::Target>& target, int x, int y,
                     bool owesVerdict = false);
    QImage captureWatchedImage() const;
    // The PNG length of `image`, which is kept under `name` where captures are kept.
    int keptSize(const QImage& image, const QString& name);
    // The reference before a click: settled, as both paces compare by tiles.
    Baseline look(const QString& name, bool fast);
    void prepareLook(Request request);
    // The prepared look, where it was taken for the page watched now.
    std::optional<Baseline> takePrepared(const QString& name);
    bool waitForLook(const QString& name, const Baseline& baseline, bool fast,
                     const Check& confirmed);
    void settle(int writtenMs, bool fast);
    bool applySteps(const std::shared_ptr<ButtonLocator>& page, bool fast);
    // After the submit click: closes the confirmation (on success) and waits
    // for the page before the next item.
    void closeConfirmation(const std::shared_ptr<ButtonLocator>& page, bool ok, bool fast);
    // Whether the page says the submit click took the view to another document.
    bool pageLeftDocument(const std::shared_ptr<ButtonLocator>& page);
    // The verdict goes out, then the debt is cleared.
    void deliver(Request request, bool ok);

    // Shared with work handed to the GUI thread, which may run after this object is gone.
    std::shared_ptr<StopState> m_stop;
    Sleeper m_sleeper;
    mutable std::mutex m_locatorMutex;
    std::shared_ptr<ButtonLocator> m_manualLocator;
    std::shared_ptr<ButtonLocator> m_automaticLocator;
    // Worker thread only.
    QRect m_watched{kWatchLeft, kWatchTop, kWatchWidth, kWatchHeight};
    struct Prepared
    {
        Baseline base;
        QRect watched;
        QElapsedTimer age;
    };
    std::optional<Prepared> m_prepared;
};
