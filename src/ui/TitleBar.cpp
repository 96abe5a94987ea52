#include "ui/TitleBar.h"

#include "ui/PushButton.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kTitleBarHeight = 20;

} // namespace

TitleBar::TitleBar(QWidget* parent) : QWidget(parent), m_titleLabel(new QLabel(this))
{
    m_titleLabel->setStyleSheet(QStringLiteral("color:white;"));

    auto* minButton = new PushButton(this);
    minButton->loadPixmap(QStringLiteral(":/image/sysButton/min_button.png"));
    auto* closeButton = new PushButton(this);
    closeButton->loadPixmap(QStringLiteral(":/image/sysButton/close_button.png"));
    connect(minButton, &PushButton::clicked, this, &TitleBar::sigShowMin);
    connect(closeButton, &PushButton::clicked, qApp, &QCoreApplication::quit);

    auto* row = new QHBoxLayout;
    row->addWidget(m_titleLabel, 0, Qt::AlignRight);
    row->addStretch();
    row->addWidget(minButton, 0, Qt::AlignTop);
    row->addWidget(closeButton, 0, Qt::AlignTop);
    row->setSpacing(0);
    row->setContentsMargins(12, 0, 5, 0);

    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    setFixedHeight(kTitleBarHeight);
}

void TitleBar::setTitle(const QString& title)
{
    m_titleLabel->setText(title);
}
