// Small fixtures that tests of several folders share.
#pragma once

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QRect>
#include <QTcpServer>
#include <QWidget>

#include <memory>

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

} // namespace TestSupport
