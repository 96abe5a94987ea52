#include "widgets/ToolButton.h"

#include <QBitmap>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

namespace {

constexpr int kRestAlpha = 0;
constexpr int kHoverAlpha = 120;
constexpr int kPressedAlpha = 180;
constexpr qreal kCornerRadius = 5.0;

} // namespace

ToolButton::ToolButton(const QString& iconPath, QWidget* parent, int height)
    : QWidget(parent), m_textLabel(new QLabel(this)), m_height(height)
{
    const QPixmap icon(iconPath);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon);
    iconLabel->setFixedSize(icon.size());

    auto* layout = new QVBoxLayout(this);
    // The style's default margins squeeze icon and caption into each other at 70 pixels.
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(2);
    layout->addWidget(iconLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_textLabel, 0, Qt::AlignHCenter);

    setBackgroundAlpha(kRestAlpha);
    setAutoFillBackground(true);
    setFixedHeight(m_height);
}

void ToolButton::setText(const QString& text)
{
    m_textLabel->setText(text);
}

QString ToolButton::text() const
{
    return m_textLabel->text();
}

void ToolButton::mousePressEvent(QMouseEvent*)
{
    setBackgroundAlpha(kPressedAlpha);
}

void ToolButton::mouseReleaseEvent(QMouseEvent*)
{
    setBackgroundAlpha(kHoverAlpha);
    emit myToolClicked();
}

void ToolButton::enterEvent(QEnterEvent*)
{
    setBackgroundAlpha(kHoverAlpha);
}

void ToolButton::leaveEvent(QEvent*)
{
    setBackgroundAlpha(kRestAlpha);
}

void ToolButton::paintEvent(QPaintEvent*)
{
    // Clipping the widget itself keeps the highlight's corners round on any parent.
    QBitmap mask(size());
    mask.fill(Qt::white);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(mask.rect(), kCornerRadius, kCornerRadius, Qt::AbsoluteSize);
    painter.end();
    setMask(mask);
}

void ToolButton::setBackgroundAlpha(int alpha)
{
    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(255, 193, 37, alpha)));
    setPalette(palette);
}
