#include "automation/CMouseMove.h"

#include "app/CCommon.h"
#include "app/Globals.h"
#include "automation/CScreenCapture.h"
#include "persistence/ConfigValues.h"
#include "platform/Platform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSaveFile>
#include <QThread>
#include <QWindow>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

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

void deliverToMainWindow(QEvent::Type type, const QPointF& at)
{
    QWindow* window = mainWindow();
    if (!window)
        return;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, at, window->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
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
    if (mode == kRealPointer) {
        // Under the lock: once requestStop() has returned, no click is on its way.
        std::lock_guard<std::mutex> lock(m_stop->mutex);
        if (!m_stop->stopped)
            platform::instance().click({x, y});
    } else if (mode == kWindowEvents) {
        clickMainWindow(x, y);
    }
}

void CMouseMove::clickMainWindow(int x, int y)
{
    if (stopRequested())
        return;
    const QPointF at(x, y);
    runOnGuiThread([at] { deliverToMainWindow(QEvent::MouseButtonPress, at); });
    runOnGuiThread([at] { deliverToMainWindow(QEvent::MouseButtonRelease, at); });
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
    do {
        sleep(1000);
    } while (!stopRequested() && !ownsForeground());
}

int CMouseMove::captureSize(int left, int top, int width, int height, const QString& name)
{
    CScreenCapture capture(nullptr, left, top, width, height);
    const QImage image = capture.takeImage();

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    image.save(&buffer, "PNG");
    const QByteArray& png = buffer.data();
    // The file would get the same encoder and level, hence the same bytes:
    // encoding once halves the cost of every attempt.
    if (!name.isEmpty() && !png.isEmpty()) {
        QSaveFile file(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/image/%1.png").arg(name));
        if (file.open(QIODevice::WriteOnly) && file.write(png) == png.size())
            file.commit();
    }
    return static_cast<int>(png.size());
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

bool CMouseMove::applySequence()
{
    waitOwnForeground();
    if (stopRequested())
        return false;
    const int baseline =
        captureSize(kWatchLeft, kWatchTop, kWatchWidth, kWatchHeight, QStringLiteral("mainsize"));
    clickAt(G_POSTION_MAIN_X.load(), G_POSTION_MAIN_Y.load());
    int afterApply = 0;
    if (!waitForChange(QStringLiteral("shenqsize"), baseline, &afterApply)) {
        if (!stopRequested())
            qDebug() << "shenqsize pos is error";
        return false;
    }

    clickAt(G_POSTION_TIBTN_X.load(), G_POSTION_TIBTN_Y.load());
    int afterSubmit = 0;
    const bool ok = waitForChange(QStringLiteral("sucessSize"), afterApply, &afterSubmit);
    if (ok) {
        sleep(1000);
        clickAt(G_POSTION_TICLOSE_X.load(), G_POSTION_TICLOSE_Y.load());
    }
    sleep(2000);
    return ok;
}

void CMouseMove::slotShouMoveMess()
{
    emit sigShouShenQFinish(applySequence());
}

void CMouseMove::slotZhiMoveMess()
{
    emit sigZhiShenQFinish(applySequence());
}

void CMouseMove::slotClickPostion(int x, int y)
{
    sleep(1000);
    clickAt(x, y);
}
