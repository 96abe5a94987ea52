/*
 * Shows the configured title, the version cut from it and a link to the configured address, in a
 * window that can be dragged by its surface. The constructor calls createLabels() before
 * createLayout(), and that order must stay, since the layout uses the label and button pointers
 * made there. The mouse handlers share m_dragging and the grab offset: a press sets them, moves
 * use them, a release ends the drag.
 */
#include "ui/AboutUsDialog.h"

#include "persistence/ConfigValues.h"
#include "widgets/DialogLook.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char kLabelStyle[] = "color:rgb(30,170,60);";
const char kButtonStyle[] = "QPushButton{border-radius:5px; background:rgb(123, 178, 57); "
                            "color:white;}QPushButton:hover{background:rgb(140, 220, 35);}";

} // namespace

AboutUsDialog::AboutUsDialog(QWidget* parent) : QDialog(parent)
{
    setWindowIcon(QIcon(QStringLiteral(":/image/title/about.png")));
    // Takes the "?" button out of the title bar and leaves the other window flags as they were.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    DialogLook::setBackColor(this, 254, 254, 254);
    setWindowTitle(G_SHOW_TITLE);
    resize(380, 200);

    createLabels();
    createLayout();
}

QString AboutUsDialog::versionOf(const QString& title)
{
    // Cuts at the first capital V and keeps it: "Tool V2.1" gives "V2.1". A title without one is
    // returned whole.
    const qsizetype at = title.indexOf(QLatin1Char('V'));
    return at < 0 ? title : title.mid(at);
}

void AboutUsDialog::createLabels()
{
    m_nameLabel = new QLabel(G_SHOW_TITLE, this);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_sloganLabel = new QLabel(QStringLiteral("方便 快捷 人性化"), this);
    m_sloganLabel->setObjectName(QStringLiteral("sloganLabel"));
    m_versionLabel = new QLabel(QStringLiteral("程序版本:%1").arg(versionOf(G_SHOW_TITLE)), this);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_makerLabel = new QLabel(QStringLiteral("开发商:Orvane"), this);
    m_makerLabel->setObjectName(QStringLiteral("makerLabel"));

    // The address comes from the configuration file: escaped so that it
    // cannot add markup of its own.
    const QString url = G_SHOW_URL.toHtmlEscaped();
    // One arg() call fills both "%1", so the link's target and its visible text are the same.
    m_webLabel = new QLabel(QStringLiteral("软件官网:<a href = \"%1\">%1</a>").arg(url), this);
    m_webLabel->setObjectName(QStringLiteral("webLabel"));
    // Without this a click would only emit linkActivated() and open nothing.
    m_webLabel->setOpenExternalLinks(true);

    for (QLabel* label : {m_nameLabel, m_sloganLabel, m_versionLabel, m_makerLabel, m_webLabel})
        label->setStyleSheet(QLatin1String(kLabelStyle));

    // Changes to this copy of the font reach the label only through setFont().
    QFont nameFont = m_nameLabel->font();
    nameFont.setBold(true);
    nameFont.setPointSize(14);
    m_nameLabel->setFont(nameFont);
    QFont sloganFont = m_sloganLabel->font();
    sloganFont.setBold(true);
    m_sloganLabel->setFont(sloganFont);
    // Polishing with a style sheet resets the margins, so polish first.
    m_sloganLabel->ensurePolished();
    m_sloganLabel->setContentsMargins(0, 0, 0, 40);

    const QPixmap image(QStringLiteral(":/image/soft.png"));
    m_imageLabel = new QLabel(this);
    m_imageLabel->setObjectName(QStringLiteral("imageLabel"));
    m_imageLabel->setPixmap(image);
    // Fixed to the picture's own size, so the layout can neither stretch nor squeeze it.
    m_imageLabel->setFixedSize(image.size());

    m_closeButton = new QPushButton(QStringLiteral("ok"), this);
    m_closeButton->setFixedSize(75, 25);
    m_closeButton->setStyleSheet(QLatin1String(kButtonStyle));
    // Hiding does not delete the dialog, so the same object can be shown again.
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::hide);
}

void AboutUsDialog::createLayout()
{
    auto* textColumn = new QVBoxLayout;
    for (QLabel* label : {m_nameLabel, m_sloganLabel, m_versionLabel, m_makerLabel, m_webLabel})
        textColumn->addWidget(label);
    // The stretch takes up spare height below the last label and keeps the lines together at the
    // top.
    textColumn->addStretch();
    textColumn->setContentsMargins(0, 15, 0, 0);

    auto* row = new QHBoxLayout;
    row->addLayout(textColumn);
    row->addWidget(m_imageLabel);
    row->setSpacing(0);
    row->setContentsMargins(40, 0, 20, 10);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addStretch();
    bottomRow->addWidget(m_closeButton);
    bottomRow->setSpacing(0);
    bottomRow->setContentsMargins(0, 0, 30, 20);

    // Only this layout is given the dialog as parent; the nested ones get theirs through
    // addLayout().
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(bottomRow);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
}

void AboutUsDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = true;
    // The offset runs from the window's corner to the pointer. Pressing at (500, 300) with the
    // window at (400, 250) gives (100, 50); a pointer moved to (520, 310) then puts the window at
    // (420, 260). It is taken for any button, but only the left one starts a drag.
    const QPoint offset = event->globalPosition().toPoint() - pos();
    m_dragX = offset.x();
    m_dragY = offset.y();
    QDialog::mousePressEvent(event);
}

void AboutUsDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing any button ends the drag, not just the left one.
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void AboutUsDialog::mouseMoveEvent(QMouseEvent* event)
{
    // Subtracting the grab offset keeps the grabbed point under the pointer; without it the
    // window's corner would jump there.
    if (m_dragging)
        move(event->globalPosition().toPoint() - QPoint(m_dragX, m_dragY));
    QDialog::mouseMoveEvent(event);
}
