// Small fixtures that tests of several folders share.
#pragma once

#include <QColor>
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
