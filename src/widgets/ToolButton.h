// An image button with a caption below, on a rounded background that lights
// up under the pointer and while pressed.
#pragma once

#include <QWidget>

class QLabel;

class ToolButton : public QWidget
{
    Q_OBJECT

public:
    ToolButton(const QString& iconPath, QWidget* parent, int height);

    void setText(const QString& text);
    QString text() const;

signals:
    void myToolClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setBackgroundAlpha(int alpha);

    QLabel* m_textLabel = nullptr;
    int m_height = 0;
};
