#include "automation/CMouseMove.h"

#include "app/CCommon.h"
#include "app/DebugLog.h"
#include "app/Globals.h"
#include "app/PrivateFile.h"
#include "automation/CScreenCapture.h"
#include "persistence/ConfigValues.h"
#include "platform/Platform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSaveFile>
#include <QThread>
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
void deliverToMainWindow(QEvent::Type type, const QPoint& point, bool global)
{
    QWindow* window = mainWindow();
    if (!window)
        return;
    const QPointF at = global ? window->mapFromGlobal(point) : point;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, at, window->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

QByteArray pngOf(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    image.save(&buffer, "PNG");
    return buffer.data();
}

// Replaces image/<name>.png in the program folder, so the user can see what
// was compared.
void keepImage(const QByteArray& png, const QString& name)
{
    if (name.isEmpty() || png.isEmpty())
        return;
    QSaveFile file(QCoreApplication::applicationDirPath() +
                   QStringLiteral("/image/%1.png").arg(name));
    // A capture shows the user's pages: the user's eyes only.
    if (file.open(QIODevice::WriteOnly) && PrivateFile::limitToOwner(file) &&
        file.write(png) == png.size())
        file.commit();
}

QImage captureWatched()
{
    CScreenCapture capture(nullptr, CMouseMove::kWatchLeft, CMouseMove::kWatchTop,
                           CMouseMove::kWatchWidth, CMouseMove::kWatchHeight);
    return capture.takeImage();
}

QString buttonName(CButtonLocator::Button button)
{
    switch (button) {
    case CButtonLocator::Button::Apply:
        return QStringLiteral("免费申请");
    case CButtonLocator::Button::Submit:
        return QStringLiteral("提交");
    case CButtonLocator::Button::Close:
        break;
    }
    return QStringLiteral("关闭");
}

} // namespace

struct CMouseMove::StopState
{
    std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
};

CMouseMove::CMouseMove(QObject* parent)
    : QObject(parent), m_stop(std::make_shared<StopState>()), m_sleeper([stop = m_stop](int ms) {
          std::unique_lock<std::mutex> lock(stop->mutex);
          stop->wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop->stopped; });
      })
{
}

void CMouseMove::setSleeper(Sleeper sleeper)
{
    m_sleeper = std::move(sleeper);
}

void CMouseMove::setLocator(Request request, std::shared_ptr<CButtonLocator> locator)
{
    std::lock_guard<std::mutex> lock(m_locatorMutex);
    (request == Request::Manual ? m_manualLocator : m_automaticLocator) = std::move(locator);
}

std::shared_ptr<CButtonLocator> CMouseMove::locator(Request request) const
{
    std::lock_guard<std::mutex> lock(m_locatorMutex);
    return request == Request::Manual ? m_manualLocator : m_automaticLocator;
}

void CMouseMove::requestStop()
{
    {
        std::lock_guard<std::mutex> lock(m_stop->mutex);
        m_stop->stopped = true;
    }
    m_stop->wake.notify_all();
}

bool CMouseMove::stopRequested() const
{
    std::lock_guard<std::mutex> lock(m_stop->mutex);
    return m_stop->stopped;
}

void CMouseMove::sleep(int milliseconds)
{
    if (!stopRequested())
        m_sleeper(milliseconds);
}

void CMouseMove::clickAt(int x, int y)
{
    const int mode = G_MAIN_SHOWCURSOR.load();
    if (mode == kRealPointer)
        clickScreen(QPoint(x, y));
    else if (mode == kWindowEvents)
        clickMainWindow(QPoint(x, y), false);
}

void CMouseMove::clickButton(const std::optional<CButtonLocator::Target>& target, int x, int y)
{
    if (!target) {
        clickAt(x, y);
        return;
    }
    const int mode = G_MAIN_SHOWCURSOR.load();
    if (mode == kRealPointer)
        clickScreen(target->screen);
    else if (mode == kWindowEvents)
        clickMainWindow(target->global, true);
}

void CMouseMove::clickScreen(const QPoint& at)
{
    // Under the lock: once requestStop() has returned, no click is on its way.
    std::lock_guard<std::mutex> lock(m_stop->mutex);
    if (!m_stop->stopped)
        platform::instance().click({at.x(), at.y()});
}

void CMouseMove::clickMainWindow(const QPoint& at, bool global)
{
    if (stopRequested())
        return;
    runOnGuiThread([at, global] { deliverToMainWindow(QEvent::MouseButtonPress, at, global); });
    runOnGuiThread([at, global] { deliverToMainWindow(QEvent::MouseButtonRelease, at, global); });
}

// The page is asked on the GUI thread, which owns it; the answer lives in
// shared memory, since a stop lets this thread go on before the page answers.
std::optional<CButtonLocator::Target>
CMouseMove::locateButton(const std::shared_ptr<CButtonLocator>& locator,
                         CButtonLocator::Button button)
{
    if (G_MAIN_LOCATE.load() != 1 || !locator || stopRequested())
        return std::nullopt;
    auto found = std::make_shared<std::optional<CButtonLocator::Target>>();
    runOnGuiThread([found, locator, button] { *found = locator->locate(button); });
    if (stopRequested())
        return std::nullopt;
    if (!*found)
        qDebug().noquote()
            << QStringLiteral("页面上没有可见的%1按钮, 使用设置的位置").arg(buttonName(button));
    return *found;
}

// The worker waits until the GUI thread has handled the event, or until a
// stop: the GUI thread may be waiting for this thread to end, and must not
// be waited for in turn.
void CMouseMove::runOnGuiThread(const std::function<void()>& work)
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
                if (stop->stopped)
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
    m_stop->wake.wait(lock, [&] { return *done || m_stop->stopped; });
}

bool CMouseMove::ownsForeground()
{
    const QString owner = CCommon::foregroundProcessName();
    return !owner.isEmpty() && owner.toLower() == G_EXENAME.toLower();
}

void CMouseMove::waitOwnForeground()
{
    if (G_MAIN_FAST.load() == 1) {
        while (!stopRequested() && !ownsForeground())
            sleep(kFastPollMs);
        return;
    }
    do {
        sleep(1000);
    } while (!stopRequested() && !ownsForeground());
}

int CMouseMove::captureSize(int left, int top, int width, int height, const QString& name)
{
    CScreenCapture capture(nullptr, left, top, width, height);
    // The file would get the same encoder and level, hence the same bytes:
    // encoding once halves the cost of every attempt.
    const QByteArray png = pngOf(capture.takeImage());
    keepImage(png, name);
    return static_cast<int>(png.size());
}

CScreenFingerprint CMouseMove::fingerprint(const QString& name)
{
    const QImage image = captureWatched();
    if (!name.isEmpty() && logMarkerOn())
        keepImage(pngOf(image), name);
    return CScreenFingerprint(image);
}

bool CMouseMove::waitForChange(const QString& name, int baseline, int* lastLength)
{
    int attempt = 0;
    do {
        qDebug() << QStringLiteral("wait %1").arg(name) << attempt;
        ++attempt;
        sleep(1000);
        if (stopRequested())
            return false;
        const int size = captureSize(kWatchLeft, kWatchTop, kWatchWidth, kWatchHeight, name);
        if (lastLength)
            *lastLength = size;
        const qint64 difference = std::llabs(qint64(size) - baseline);
        if (difference > G_MAIN_SHENDIFF.load() && ownsForeground())
            return true;
    } while (attempt <= G_MAIN_WAITWIN.load());
    qDebug() << QStringLiteral("%1 pos is error").arg(name);
    return false;
}

bool CMouseMove::waitForFastChange(const QString& name, const CScreenFingerprint& baseline,
                                   CScreenFingerprint* last)
{
    qDebug() << QStringLiteral("wait %1").arg(name) << 0;
    // The written attempts are about a second each: the same length as a time limit.
    const qint64 limitMs = (qint64(std::max(G_MAIN_WAITWIN.load(), 0)) + 1) * 1000;
    QElapsedTimer clock;
    clock.start();
    qint64 pollCost = 0;
    QImage image;
    bool changed = false;
    do {
        sleep(int(std::clamp<qint64>(kFastPollMs - pollCost, 1, kFastPollMs)));
        if (stopRequested())
            return false;
        const qint64 pollStart = clock.elapsed();
        image = captureWatched();
        const CScreenFingerprint print(image);
        if (last)
            *last = print;
        changed = print.changedTiles(baseline) > kFastChangedTiles && ownsForeground();
        pollCost = clock.elapsed() - pollStart;
    } while (!changed && clock.elapsed() < limitMs);
    if (logMarkerOn())
        keepImage(pngOf(image), name);
    if (!changed)
        qDebug() << QStringLiteral("%1 pos is error").arg(name);
    return changed;
}

CMouseMove::Look CMouseMove::look(const QString& name, bool fast)
{
    if (fast)
        return {0, fingerprint(name)};
    return {captureSize(kWatchLeft, kWatchTop, kWatchWidth, kWatchHeight, name), {}};
}

bool CMouseMove::waitForLook(const QString& name, const Look& baseline, Look* last, bool fast)
{
    if (fast)
        return waitForFastChange(name, baseline.print, &last->print);
    return waitForChange(name, baseline.size, &last->size);
}

void CMouseMove::settle(int writtenMs, bool fast)
{
    sleep(fast ? kFastSettleMs : writtenMs);
}

bool CMouseMove::applySequence(Request request)
{
    using Button = CButtonLocator::Button;
    const bool fast = G_MAIN_FAST.load() == 1;
    const std::shared_ptr<CButtonLocator> page = locator(request);
    waitOwnForeground();
    if (stopRequested())
        return false;
    // Located before the baseline: a scroll that brings the button into view
    // must not count as the click's effect.
    const auto apply = locateButton(page, Button::Apply);
    if (apply && apply->scrolled)
        sleep(kFastSettleMs);
    const Look baseline = look(QStringLiteral("mainsize"), fast);
    clickButton(apply, G_POSTION_MAIN_X.load(), G_POSTION_MAIN_Y.load());
    Look afterApply;
    if (!waitForLook(QStringLiteral("shenqsize"), baseline, &afterApply, fast)) {
        if (!stopRequested())
            qDebug() << "shenqsize pos is error";
        return false;
    }

    const auto submit = locateButton(page, Button::Submit);
    if (submit && submit->scrolled) {
        sleep(kFastSettleMs);
        afterApply = look(QString(), fast);
    }
    clickButton(submit, G_POSTION_TIBTN_X.load(), G_POSTION_TIBTN_Y.load());
    Look afterSubmit;
    const bool ok = waitForLook(QStringLiteral("sucessSize"), afterApply, &afterSubmit, fast);
    if (ok) {
        settle(1000, fast);
        clickButton(locateButton(page, Button::Close), G_POSTION_TICLOSE_X.load(),
                    G_POSTION_TICLOSE_Y.load());
    }
    settle(2000, fast);
    return ok;
}

void CMouseMove::slotShouMoveMess()
{
    emit sigShouShenQFinish(applySequence(Request::Manual));
}

void CMouseMove::slotZhiMoveMess()
{
    emit sigZhiShenQFinish(applySequence(Request::Automatic));
}

void CMouseMove::slotClickPostion(int x, int y)
{
    sleep(1000);
    clickAt(x, y);
}
