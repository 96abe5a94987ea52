#include "automation/Clicker.h"

#include "app/DebugLog.h"
#include "app/ForegroundWindow.h"
#include "app/Globals.h"
#include "app/PrivateFile.h"
#include "app/ProgramFolders.h"
#include "automation/ScreenCapture.h"
#include "persistence/ConfigValues.h"
#include "platform/Platform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSaveFile>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>

namespace {

constexpr int kRealPointer = 1;
constexpr int kWindowEvents = 0;

// Runs on the GUI thread, the only writer of the window title, so the title
// is read without a race.
QWindow* mainWindow()
{
    const QString title = G_WINDOWTITLE;
    if (title.isEmpty())
        return nullptr;
    QWindow* found = nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->title() != title)
            continue;
        if (window->isVisible())
            return window;
        if (!found)
            found = window;
    }
    return found;
}

// `at` is in the window's own coordinates, or global ones when `global`.
bool deliverToMainWindow(QEvent::Type type, const QPoint& point, bool global)
{
    QWindow* window = mainWindow();
    if (!window)
        return false;
    const QPointF at = global ? window->mapFromGlobal(point) : point;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, at, window->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
    return true;
}

QByteArray pngOf(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Replaces <name>.png in the captures folder, so the user can see what was
// compared.
void keepImage(const QByteArray& png, const QString& name)
{
    if (name.isEmpty() || png.isEmpty())
        return;
    QSaveFile file(ProgramFolders::current().imageFolder() + QStringLiteral("/%1.png").arg(name));
    // A capture shows the user's pages: the user's eyes only.
    if (file.open(QIODevice::WriteOnly) && PrivateFile::limitToOwner(file) &&
        file.write(png) == png.size())
        file.commit();
}

QString buttonName(ButtonLocator::Button button)
{
    switch (button) {
    case ButtonLocator::Button::Apply:
        return QStringLiteral("免费申请");
    case ButtonLocator::Button::Submit:
        return QStringLiteral("提交");
    case ButtonLocator::Button::Close:
        break;
    }
    return QStringLiteral("关闭");
}

} // namespace

struct Clicker::StopState
{
    std::mutex mutex;
    std::condition_variable wake;
    // No click, no wait: the process ends.
    bool stopped = false;
    // No click; waits end unless a verdict is owed.
    bool quitting = false;
    // A submit was clicked and its verdict is not out yet.
    bool owed = false;

    // Under the mutex.
    bool halted() const { return stopped || (quitting && !owed); }
};

Clicker::Clicker(QObject* parent)
    : QObject(parent), m_stop(std::make_shared<StopState>()), m_sleeper([stop = m_stop](int ms) {
          std::unique_lock<std::mutex> lock(stop->mutex);
          stop->wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop->halted(); });
      })
{
}

void Clicker::setSleeper(Sleeper sleeper)
{
    m_sleeper = std::move(sleeper);
}

void Clicker::setLocator(Request request, std::shared_ptr<ButtonLocator> locator)
{
    std::lock_guard<std::mutex> lock(m_locatorMutex);
    (request == Request::Manual ? m_manualLocator : m_automaticLocator) = std::move(locator);
}

std::shared_ptr<ButtonLocator> Clicker::locator(Request request) const
{
    std::lock_guard<std::mutex> lock(m_locatorMutex);
    return request == Request::Manual ? m_manualLocator : m_automaticLocator;
}

void Clicker::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_stop->mutex);
        m_stop->stopped = true;
    }
    m_stop->wake.notify_all();
}

void Clicker::requestQuit()
{
    {
        std::lock_guard<std::mutex> lock(m_stop->mutex);
        m_stop->quitting = true;
    }
    m_stop->wake.notify_all();
}

bool Clicker::stopRequested() const
{
    std::lock_guard<std::mutex> lock(m_stop->mutex);
    return m_stop->halted();
}

bool Clicker::quitting() const
{
    std::lock_guard<std::mutex> lock(m_stop->mutex);
    return m_stop->quitting || m_stop->stopped;
}

bool Clicker::verdictOwed() const
{
    std::lock_guard<std::mutex> lock(m_stop->mutex);
    return m_stop->owed && !m_stop->stopped;
}

void Clicker::finishOwedVerdict()
{
    if (!verdictOwed())
        return;
    qDebug("退出前等待已提交申请的结果");
    // Both waits of the sequence and their pauses, with room to spare.
    const int limitMs = (std::max(G_MAIN_WAITWIN.load(), 0) + 1) * 2000 + 5000;
    QDeadlineTimer deadline(limitMs);
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!verdictOwed() || deadline.hasExpired())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    if (verdictOwed())
        qDebug().noquote()
            << QStringLiteral("退出前等待申请结果超时(finishOwedVerdict, %1毫秒)").arg(limitMs);
    // The verdict is queued to its tab; deliver it before the windows go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void Clicker::sleep(int milliseconds)
{
    if (!stopRequested())
        m_sleeper(milliseconds);
}

bool Clicker::clickAt(int x, int y)
{
    return clickAt(QPoint(x, y), false, false);
}

bool Clicker::clickAt(const QPoint& at, bool global, bool owesVerdict)
{
    const int mode = G_MAIN_SHOWCURSOR.load();
    if (mode == kRealPointer)
        return clickScreen(at, owesVerdict);
    if (mode == kWindowEvents)
        return clickMainWindow(at, global, owesVerdict);
    return false;
}

bool Clicker::clickButton(const std::optional<ButtonLocator::Target>& target, int x, int y,
                          bool owesVerdict)
{
    if (!target)
        return clickAt(QPoint(x, y), false, owesVerdict);
    const bool realPointer = G_MAIN_SHOWCURSOR.load() == kRealPointer;
    return clickAt(realPointer ? target->screen : target->global, true, owesVerdict);
}

bool Clicker::clickScreen(const QPoint& at, bool owesVerdict)
{
    // Under the lock: once requestStop() or requestQuit() has returned, no
    // click is on its way, and a click that went out owes its verdict.
    std::lock_guard<std::mutex> lock(m_stop->mutex);
    if (m_stop->stopped || m_stop->quitting)
        return false;
    platform::instance().click({at.x(), at.y()});
    m_stop->owed = m_stop->owed || owesVerdict;
    return true;
}

bool Clicker::clickMainWindow(const QPoint& at, bool global, bool owesVerdict)
{
    // The press is made on the GUI thread, where quitting is requested, so
    // the check and the press cannot be parted.
    auto pressed = std::make_shared<bool>(false);
    runOnGuiThread([stop = m_stop, at, global, owesVerdict, pressed] {
        {
            std::lock_guard<std::mutex> lock(stop->mutex);
            if (stop->stopped || stop->quitting)
                return;
        }
        *pressed = deliverToMainWindow(QEvent::MouseButtonPress, at, global);
        if (!*pressed)
            return;
        deliverToMainWindow(QEvent::MouseButtonRelease, at, global);
        std::lock_guard<std::mutex> lock(stop->mutex);
        stop->owed = stop->owed || owesVerdict;
    });
    return *pressed;
}

// The page is asked on the GUI thread, which owns it; the answer lives in
// shared memory, since a stop lets this thread go on before the page answers.
std::optional<ButtonLocator::Target>
Clicker::locateButton(const std::shared_ptr<ButtonLocator>& locator, ButtonLocator::Button button)
{
    const std::optional<ButtonLocator::Target> found = findButton(locator, button);
    if (!found)
        tellFallback(locator, button);
    return found;
}

void Clicker::tellFallback(const std::shared_ptr<ButtonLocator>& locator,
                           ButtonLocator::Button button) const
{
    if (G_MAIN_LOCATE.load() == 1 && locator && !stopRequested())
        qDebug().noquote()
            << QStringLiteral("页面上没有可见的%1按钮, 使用设置的位置").arg(buttonName(button));
}

std::optional<ButtonLocator::Target>
Clicker::findButton(const std::shared_ptr<ButtonLocator>& locator, ButtonLocator::Button button)
{
    if (G_MAIN_LOCATE.load() != 1 || !locator || stopRequested())
        return std::nullopt;
    auto found = std::make_shared<std::optional<ButtonLocator::Target>>();
    runOnGuiThread([found, locator, button] { *found = locator->locate(button); });
    if (stopRequested())
        return std::nullopt;
    return *found;
}

std::optional<ButtonLocator::Target>
Clicker::pollCloseMark(const std::shared_ptr<ButtonLocator>& page, bool shown)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const auto found = findButton(page, ButtonLocator::Button::Close);
        if (found.has_value() == shown || stopRequested() || clock.elapsed() >= kFastSettleMs)
            return found;
        sleep(kFastPollMs);
    }
}

Clicker::Check Clicker::pageShows(const std::shared_ptr<ButtonLocator>& locator,
                                  ButtonLocator::Evidence evidence)
{
    if (G_MAIN_LOCATE.load() != 1 || !locator)
        return {};
    // Each said once per wait: the fast pace asks at every look.
    auto toldNo = std::make_shared<bool>(false);
    auto toldUnknown = std::make_shared<bool>(false);
    return [this, locator, evidence, toldNo, toldUnknown] {
        using Answer = ButtonLocator::Answer;
        auto answer = std::make_shared<Answer>(Answer::Unknown);
        runOnGuiThread([answer, locator, evidence] { *answer = locator->confirms(evidence); });
        const QString step = evidence == ButtonLocator::Evidence::DialogOpen
                                 ? QStringLiteral("提交按钮")
                                 : QStringLiteral("申请已提交");
        if (*answer == Answer::No && !*toldNo) {
            *toldNo = true;
            qDebug().noquote() << QStringLiteral("屏幕有变化, 但页面未确认%1").arg(step);
        }
        if (*answer == Answer::Unknown && !*toldUnknown) {
            *toldUnknown = true;
            qDebug().noquote() << QStringLiteral("页面对%1没有给出证据, 以屏幕变化为准").arg(step);
        }
        return *answer != Answer::No;
    };
}

void Clicker::watchPageOf(const std::shared_ptr<ButtonLocator>& locator)
{
    m_watched = QRect(kWatchLeft, kWatchTop, kWatchWidth, kWatchHeight);
    if (!locator)
        return;
    auto rect = std::make_shared<QRect>();
    runOnGuiThread([rect, locator] { *rect = locator->screenRect(); });
    if (!rect->isEmpty())
        m_watched = *rect;
}

// The worker waits until the GUI thread has handled the event, or until a
// stop: the GUI thread may be waiting for this thread to end, and must not
// be waited for in turn.
void Clicker::runOnGuiThread(const std::function<void()>& work)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QGuiApplication*>(app))
        return;
    if (QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    auto done = std::make_shared<bool>(false);
    // The program requests a stop on the GUI thread, so that check and the
    // work cannot be parted by it.
    QMetaObject::invokeMethod(
        app,
        [stop = m_stop, done, work] {
            {
                std::lock_guard<std::mutex> lock(stop->mutex);
                if (stop->halted())
                    return;
            }
            work();
            {
                std::lock_guard<std::mutex> lock(stop->mutex);
                *done = true;
            }
            stop->wake.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(m_stop->mutex);
    m_stop->wake.wait(lock, [&] { return *done || m_stop->halted(); });
}

bool Clicker::ownsForeground()
{
    const QString owner = ForegroundWindow::foregroundProcessName();
    return !owner.isEmpty() && owner.toLower() == G_EXENAME.toLower();
}

bool Clicker::waitOwnForeground()
{
    if (G_MAIN_FAST.load() == 1)
        return waitForOwnWindow(QStringLiteral("waitOwnForeground"), kFastPollMs);
    sleep(1000);
    return waitForOwnWindow(QStringLiteral("waitOwnForeground"), 1000);
}

bool Clicker::waitForOwnWindow(const QString& wait, int pollMs)
{
    // Counted in pauses asked for: the same limit however long a pause takes.
    int waitedMs = 0;
    while (!stopRequested() && !ownsForeground()) {
        if (waitedMs >= kForegroundWaitMs) {
            qDebug().noquote() << QStringLiteral("等待本程序窗口到前台超时(%1, %2秒),放弃")
                                      .arg(wait)
                                      .arg(kForegroundWaitMs / 1000);
            return false;
        }
        sleep(pollMs);
        waitedMs += pollMs;
    }
    return !stopRequested();
}

int Clicker::captureSize(int left, int top, int width, int height, const QString& name)
{
    ScreenCapture capture(nullptr, left, top, width, height);
    return keptSize(capture.takeImage(), name);
}

int Clicker::keptSize(const QImage& image, const QString& name)
{
    // The file would get the same encoder and level, hence the same bytes:
    // encoding once halves the cost of every attempt.
    const QByteArray png = pngOf(image);
    keepImage(png, name);
    return static_cast<int>(png.size());
}

QImage Clicker::captureWatchedImage() const
{
    ScreenCapture capture(nullptr, m_watched.left(), m_watched.top(), m_watched.width(),
                          m_watched.height());
    return capture.takeImage();
}

ScreenFingerprint Clicker::fingerprint(const QString& name)
{
    const QImage image = captureWatchedImage();
    if (!name.isEmpty() && logMarkerOn())
        keepImage(pngOf(image), name);
    return ScreenFingerprint(image);
}

bool Clicker::waitForChange(const QString& name, const Baseline& settled, int* lastLength,
                            const Check& confirmed)
{
    int attempt = 0;
    do {
        qDebug() << QStringLiteral("wait %1").arg(name) << attempt;
        ++attempt;
        sleep(1000);
        if (stopRequested())
            return false;
        const QImage image = captureWatchedImage();
        // The length is kept for the log only: a byte threshold measured for
        // one rectangle says nothing about a rectangle of another size.
        const int size = keptSize(image, name);
        if (lastLength)
            *lastLength = size;
        const ScreenFingerprint print(image);
        const int changed = print.isNull() || settled.print.isNull()
                                ? 0
                                : print.changedTiles(settled.print, settled.moving);
        qDebug().noquote()
            << QStringLiteral("%1 length %2 changed tiles %3").arg(name).arg(size).arg(changed);
        // A failed capture is no change; what moved by itself before the
        // click is none either.
        if (changed > kFastChangedTiles && ownsForeground() && (!confirmed || confirmed()))
            return true;
    } while (attempt <= G_MAIN_WAITWIN.load());
    qDebug() << QStringLiteral("%1 pos is error").arg(name);
    return false;
}

Clicker::Baseline Clicker::settledBaseline(const QString& name)
{
    Baseline base;
    QImage image = captureWatchedImage();
    base.print = ScreenFingerprint(image);
    QElapsedTimer clock;
    clock.start();
    int quietLooks = 0;
    while (!stopRequested() && clock.elapsed() < kFastSettleLimitMs) {
        if (quietLooks >= kFastQuietLooks && clock.elapsed() >= kFastMaskLookMs)
            break;
        sleep(kFastPollMs);
        image = captureWatchedImage();
        const ScreenFingerprint print(image);
        if (print.isNull() || base.print.isNull()) {
            base.print = print;
            quietLooks = 0;
            continue;
        }
        if (print.changedTiles(base.print, base.moving) == 0) {
            ++quietLooks;
        } else {
            print.addChangesTo(base.print, &base.moving);
            quietLooks = 0;
            // Most of the picture on the move is a page still drawing, not an
            // animation: start the look afresh.
            if (2 * ScreenFingerprint::countSet(base.moving) > print.tileCount())
                base.moving.clear();
        }
        base.print = print;
    }
    if (!name.isEmpty() && logMarkerOn())
        keepImage(pngOf(image), name);
    return base;
}

bool Clicker::waitForFastChange(const QString& name, const Baseline& baseline,
                                ScreenFingerprint* last, const Check& confirmed)
{
    qDebug() << QStringLiteral("wait %1").arg(name) << 0;
    // The written attempts are about a second each: the same length as a time limit.
    const qint64 limitMs = (qint64(std::max(G_MAIN_WAITWIN.load(), 0)) + 1) * 1000;
    QElapsedTimer clock;
    clock.start();
    qint64 pollCost = 0;
    QImage image;
    ScreenFingerprint candidate;
    bool changed = false;
    do {
        sleep(int(std::clamp<qint64>(kFastPollMs - pollCost, 1, kFastPollMs)));
        if (stopRequested())
            return false;
        const qint64 pollStart = clock.elapsed();
        image = captureWatchedImage();
        const ScreenFingerprint print(image);
        if (last)
            *last = print;
        // A failed capture is no change; a change must show in two looks in
        // a row, so a passing flicker is none either.
        const bool differs =
            !print.isNull() && !baseline.print.isNull() &&
            print.changedTiles(baseline.print, baseline.moving) > kFastChangedTiles;
        if (differs && !candidate.isNull() && print.changedTiles(candidate, baseline.moving) == 0)
            changed = ownsForeground() && (!confirmed || confirmed());
        candidate = differs ? print : ScreenFingerprint();
        pollCost = clock.elapsed() - pollStart;
    } while (!changed && clock.elapsed() < limitMs);
    if (logMarkerOn())
        keepImage(pngOf(image), name);
    if (!changed)
        qDebug() << QStringLiteral("%1 pos is error").arg(name);
    return changed;
}

Clicker::Baseline Clicker::look(const QString& name, bool fast)
{
    Baseline settled = settledBaseline(fast ? name : QString());
    // The written pace keeps its capture under the name, as it always has.
    if (!fast && !name.isEmpty())
        keptSize(captureWatchedImage(), name);
    return settled;
}

bool Clicker::waitForLook(const QString& name, const Baseline& baseline, bool fast,
                          const Check& confirmed)
{
    if (fast)
        return waitForFastChange(name, baseline, nullptr, confirmed);
    return waitForChange(name, baseline, nullptr, confirmed);
}

void Clicker::settle(int writtenMs, bool fast)
{
    sleep(fast ? kFastSettleMs : writtenMs);
}

bool Clicker::applySequence(Request request)
{
    const bool fast = G_MAIN_FAST.load() == 1;
    const std::shared_ptr<ButtonLocator> page = locator(request);
    if (!waitOwnForeground())
        return false;
    watchPageOf(page);
    return applySteps(page, fast);
}

bool Clicker::applySteps(const std::shared_ptr<ButtonLocator>& page, bool fast)
{
    using Button = ButtonLocator::Button;
    using Evidence = ButtonLocator::Evidence;
    // Located before the baseline: a scroll that brings the button into view
    // must not count as the click's effect.
    const auto apply = locateButton(page, Button::Apply);
    if (apply && apply->scrolled)
        sleep(kFastSettleMs);
    // A scroll moved what the prepared look saw.
    std::optional<Baseline> prepared = takePrepared(QStringLiteral("mainsize"));
    if (apply && apply->scrolled)
        prepared.reset();
    const Baseline baseline = fast && prepared ? *prepared : look(QStringLiteral("mainsize"), fast);
    clickButton(apply, G_POSITION_MAIN_X.load(), G_POSITION_MAIN_Y.load());
    if (!waitForLook(QStringLiteral("shenqsize"), baseline, fast,
                     pageShows(page, Evidence::DialogOpen))) {
        if (!stopRequested())
            qDebug() << "shenqsize pos is error";
        return false;
    }

    const auto submit = locateButton(page, Button::Submit);
    if (submit && submit->scrolled)
        sleep(kFastSettleMs);
    // The panel may still have been settling at the end of the first wait;
    // the fast pace tries a quick look with what moved before the click.
    std::optional<Baseline> quick;
    if (fast && !(submit && submit->scrolled))
        quick = quickLook(baseline.moving, QString());
    const Baseline afterApply = quick ? *quick : look(QString(), fast);
    // From this click on the verdict is owed, also to a program that quits.
    if (!clickButton(submit, G_POSITION_TIBTN_X.load(), G_POSITION_TIBTN_Y.load(), true))
        return false;
    const bool ok = waitForLook(QStringLiteral("sucessSize"), afterApply, fast,
                                pageShows(page, Evidence::Submitted));
    if (ok && pageLeftDocument(page)) {
        // The panel went with its document: a click at the configured close
        // position would land on whatever the new document shows there.
        qDebug() << "sucessSize new document";
        if (!fast && !quitting())
            settle(2000, fast);
        return ok;
    }
    closeConfirmation(page, ok, fast);
    return ok;
}

void Clicker::closeConfirmation(const std::shared_ptr<ButtonLocator>& page, bool ok, bool fast)
{
    // Fast pacing on a located page waits for the close mark itself rather
    // than a fixed pause, within the same limit.
    const bool watchClose = fast && G_MAIN_LOCATE.load() == 1 && page;
    bool closedMark = false;
    if (ok) {
        std::optional<ButtonLocator::Target> close;
        if (watchClose) {
            close = pollCloseMark(page, true);
            if (!close)
                tellFallback(page, ButtonLocator::Button::Close);
        } else {
            settle(1000, fast);
            close = locateButton(page, ButtonLocator::Button::Close);
        }
        closedMark = close.has_value();
        clickButton(close, G_POSITION_TICLOSE_X.load(), G_POSITION_TICLOSE_Y.load());
    }
    // A quitting program owes the verdict now; the pause is for the next item.
    if (quitting())
        return;
    if (watchClose && closedMark)
        pollCloseMark(page, false);
    else
        settle(2000, fast);
}

bool Clicker::pageLeftDocument(const std::shared_ptr<ButtonLocator>& page)
{
    if (G_MAIN_LOCATE.load() != 1 || !page)
        return false;
    auto answer = std::make_shared<ButtonLocator::Answer>(ButtonLocator::Answer::No);
    runOnGuiThread(
        [answer, page] { *answer = page->confirms(ButtonLocator::Evidence::DocumentLeft); });
    return *answer == ButtonLocator::Answer::Yes;
}

void Clicker::deliver(Request request, bool ok)
{
    emit sigApplyFinished(request, ok);
    {
        std::lock_guard<std::mutex> lock(m_stop->mutex);
        m_stop->owed = false;
    }
    m_stop->wake.notify_all();
}

void Clicker::slotApply(Request request)
{
    deliver(request, applySequence(request));
}

void Clicker::slotPrepareLook(Request request)
{
    prepareLook(request);
}

void Clicker::prepareLook(Request request)
{
    m_prepared.reset();
    if (G_MAIN_FAST.load() != 1 || stopRequested())
        return;
    watchPageOf(locator(request));
    Prepared prepared{settledBaseline(QString()), m_watched, {}};
    prepared.age.start();
    m_prepared = std::move(prepared);
}

std::optional<Clicker::Baseline> Clicker::takePrepared(const QString& name)
{
    std::optional<Prepared> prepared;
    std::swap(prepared, m_prepared);
    if (!prepared || prepared->watched != m_watched || prepared->age.elapsed() > kPreparedLimitMs)
        return std::nullopt;
    // Much on the move then was the page still drawing, which would hide
    // the panel's opening later: the look before the click is taken anew.
    if (kPreparedMovingShare * ScreenFingerprint::countSet(prepared->base.moving) >
        prepared->base.print.tileCount()) {
        qDebug() << "prepared look taken while the page drew";
        return std::nullopt;
    }
    std::optional<Baseline> quick = quickLook(prepared->base.moving, name);
    if (!quick) {
        qDebug() << "prepared look: the page moves";
        return std::nullopt;
    }
    // Beyond the answer written meanwhile, the page must still be the one
    // the prepared look saw: a scroll, which moves its moving tiles
    // elsewhere, changes most of the picture.
    if (4 * quick->print.changedTiles(prepared->base.print, prepared->base.moving) >
        quick->print.tileCount()) {
        qDebug() << "prepared look: the page is another";
        return std::nullopt;
    }
    return quick;
}

std::optional<Clicker::Baseline> Clicker::quickLook(const ScreenFingerprint::Mask& moving,
                                                    const QString& name)
{
    Baseline base{fingerprint(QString()), moving};
    for (int look = 1; look < kPreparedChecks; ++look) {
        sleep(kFastPollMs);
        // The last look is the one kept, as the settled look keeps its last.
        const ScreenFingerprint print = fingerprint(look + 1 == kPreparedChecks ? name : QString());
        if (print.isNull() || base.print.isNull())
            return std::nullopt;
        // The answer just written showing, or a caret's blink, is no page on
        // the move: it joins what moves by itself; more is the page drawing.
        const int changed = print.changedTiles(base.print, base.moving);
        if (changed > kQuickLookSmallTiles) {
            qDebug() << "quick look" << look << "changed tiles" << changed;
            return std::nullopt;
        }
        if (changed > 0)
            print.addChangesTo(base.print, &base.moving);
        base.print = print;
    }
    return base;
}

void Clicker::slotClickItem(const QPoint& screen, const QPoint& global, bool scrolled)
{
    const bool fast = G_MAIN_FAST.load() == 1;
    // The tab asks once the link is found on the drawn list: only a scroll
    // needs a moment to show.
    if (!fast || scrolled)
        sleep(fast ? kFastSettleMs : 1000);
    if (!waitForOwnWindow(QStringLiteral("slotClickItem"), fast ? kFastPollMs : 1000))
        return;
    ButtonLocator::Target target;
    target.screen = screen;
    target.global = global;
    clickButton(target, 0, 0);
}

void Clicker::slotClickPosition(int x, int y)
{
    const bool fast = G_MAIN_FAST.load() == 1;
    // The tab asks after the list's own pause: the written second is pacing,
    // which the fast pace leaves out.
    sleep(fast ? kFastSettleMs : 1000);
    // A list click lands on this program's page only: another window in
    // front would take it.
    if (waitForOwnWindow(QStringLiteral("slotClickPosition"), fast ? kFastPollMs : 1000))
        clickAt(x, y);
}
