/*
 * Puts a rich-text caption along the lower edge of a tool button and sizes the icon from the
 * height that the caption space leaves.
 */
#include "mail/CMoodButton.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kCaptionSpace = 26;
constexpr int kMinimumWidth = 150;

} // namespace

CMoodButton::CMoodButton(const QString& iconPath, const QString& caption, int height,
                         QWidget* parent)
    : QToolButton(parent), m_caption(new QLabel(caption, this))
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(height);
    setMinimumWidth(kMinimumWidth);
    setIcon(QIcon(iconPath));
    // The caption space comes off twice, above and below, so the centred icon keeps clear of the
    // text: a height of 152 leaves 152 - 2 * 26 = 100.
    const int side = height - 2 * kCaptionSpace;
    setIconSize(QSize(side, side));

    // The icon is drawn in the middle; the caption sits in the space below it.
    m_caption->setTextFormat(Qt::RichText);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // Presses on the caption go to the button beneath instead of ending at the label.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 4);
    layout->addStretch();
    layout->addWidget(m_caption);
}

QString CMoodButton::caption() const
{
    return m_caption->text();
}
