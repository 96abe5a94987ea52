// Small fixtures that tests of several folders share.
#pragma once

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QTcpServer>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace TestSupport {

// A loopback port that nothing listens on: connections to it are refused.
inline quint16 closedLocalPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// The file or folder is there and nobody but its owner may read, write or
// enter it (root passes any mode, so only the mode itself tells).
inline bool onlyOwnerMayUse(const QString& path)
{
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions mode = QFile::permissions(path);
    return QFileInfo::exists(path) && mode.testFlag(QFile::ReadOwner) && !(mode & others);
}

// The colour `widget` draws at `point`, background included: what the user
// sees there.
inline QColor shownColour(QWidget* widget, const QPoint& point = QPoint(1, 1))
{
    return widget->grab().toImage().pixelColor(point);
}

// A frameless window of one colour, kept above the others.
inline std::unique_ptr<QWidget> colouredWindow(const QRect& geometry, const QColor& colour)
{
    auto window =
        std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
    window->setGeometry(geometry);
    window->show();
    return window;
}

// Runs `work` on a thread of its own while this thread keeps handling events,
// as the GUI thread does while the clicker works; ends the run when the work
// has not come back within `limitMs`.
inline void runInWorker(const std::function<void()>& work, int limitMs)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    if (!QTest::qWaitFor([&done] { return done.load(); }, limitMs))
        qFatal("the worker did not come back within %d ms", limitMs);
    worker.join();
}

#ifdef PINDOR_DIST_DIR
// A copy of the delivered cxauto.xdv in `folder`, readable by its owner
// only, as the program keeps it; its path, or empty when it cannot be
// written.
inline QString copyDeliveredConfig(const QString& folder)
{
    const QString copy = folder + QStringLiteral("/cxauto.xdv");
    if (!QFile::copy(QStringLiteral(PINDOR_DIST_DIR "/cxauto.xdv"), copy))
        return {};
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}
#endif

} // namespace TestSupport
