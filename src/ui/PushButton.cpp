/*
 * A button that handles the mouse and paints itself: the mouse events choose a state, and the
 * state chooses which frame of the sprite is copied. loadPixmap() has to run before the button is
 * of use, because the frame size is zero until then.
 */
#include "ui/PushButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kSpriteFrames = 4;

} // namespace

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {}

void PushButton::loadPixmap(const QString& spritePath)
{
    m_sprite.load(spritePath);
    // Frames are assumed equally wide, so a sprite 80 pixels wide gives frames of 20, and the
    // hover frame starts at 20.
    m_frameWidth = m_sprite.width() / kSpriteFrames;
    m_frameHeight = m_sprite.height();
    setFixedSize(m_frameWidth, m_frameHeight);
}

void PushButton::mousePressEvent(QMouseEvent* event)
{
    // The base class is bypassed on purpose: it would emit clicked() a second time.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    setState(Pressed);
}

void PushButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a left press seen by this button.
    if (!m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    setState(Hover);
    emit clicked(false);
}

void PushButton::enterEvent(QEnterEvent*)
{
    setState(Hover);
}

void PushButton::leaveEvent(QEvent*)
{
    setState(Normal);
}

void PushButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_sprite,
                       QRect(m_frameWidth * m_state, 0, m_frameWidth, m_frameHeight));
}

void PushButton::setState(State state)
{
    m_state = state;
    update();
}
