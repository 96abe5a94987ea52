// The clicker: presses the page's apply and submit buttons on the screen and
// watches the screen to learn whether each press took effect. It lives in a
// worker thread of its own; the trial tabs reach it only through signals.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CMouseMove : public QObject
{
    Q_OBJECT

public:
    // Pauses in milliseconds; tests shorten them, the program never does.
    using Sleeper = std::function<void(int)>;

    explicit CMouseMove(QObject* parent = nullptr);

    void setSleeper(Sleeper sleeper);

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
    // Apply, wait for the screen to change, submit, wait again, close.
    bool applySequence();

    // Byte length of the rectangle's PNG encoding; a non-empty name also
    // replaces image/<name>.png in the program folder.
    int captureSize(int left, int top, int width, int height, const QString& name);
    // Polls until the screen differs from `baseline` by more than
    // G_MAIN_SHENDIFF bytes while this program is in front, at most
    // G_MAIN_WAITWIN + 1 times; every measured length goes to *lastLength.
    bool waitForChange(const QString& name, int baseline, int* lastLength);

    static bool ownsForeground();

    // The rectangle the change test watches, whatever the screen's size.
    static constexpr int kWatchLeft = 0;
    static constexpr int kWatchTop = 0;
    static constexpr int kWatchWidth = 1300;
    static constexpr int kWatchHeight = 845;

public slots:
    void slotShouMoveMess();
    void slotZhiMoveMess();
    void slotClickPostion(int x, int y);

signals:
    void sigShouShenQFinish(bool ok);
    void sigZhiShenQFinish(bool ok);

private:
    struct StopState;

    void sleep(int milliseconds);
    void clickMainWindow(int x, int y);
    void runOnGuiThread(const std::function<void()>& work);

    // Shared with work handed to the GUI thread, which may run after this object is gone.
    std::shared_ptr<StopState> m_stop;
    Sleeper m_sleeper;
};
