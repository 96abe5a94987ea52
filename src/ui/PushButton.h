// A title-bar button drawn from a sprite: four frames side by side (normal,
// hover, pressed, unused), one shown at a time.
#pragma once

#include <QPixmap>
#include <QPushButton>

class PushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit PushButton(QWidget* parent = nullptr);

    // Fixes the button's size to one frame of the sprite.
    void loadPixmap(const QString& spritePath);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum State { Normal = 0, Hover = 1, Pressed = 2 };

    void setState(State state);

    int m_state = Normal;
    QPixmap m_sprite;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_pressed = false;
};
