#include "ui/ToolBar.h"

#include "persistence/ConfigValues.h"
#include "ui/AboutUsDialog.h"
#include "ui/MoodMailDialog.h"
#include "ui/ResellerDialog.h"
#include "ui/SettingsDialog.h"
#include "ui/UsageHelpDialog.h"
#include "widgets/ToolButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalMapper>
#include <QVBoxLayout>

namespace {

constexpr int kToolBarHeight = 70;

struct Entry
{
    const char* icon;
    const char* label;
    // Empty: the dialog keeps the title it gives itself.
    const char* title;
};

// Indexed by ToolBar::Page.
const Entry& entryOf(int page)
{
    static const Entry entries[] = {
        {":/image/title/explain.png", "使用介绍", "使用说明"},
        {":/image/title/daili.png", "代理合作", "代理合作"},
        {":/image/title/set.png", "功能设置", "功能设置"},
        {":/image/title/jiang.png", "有奖参与", ""},
        {":/image/title/about.png", "关于软件", "关于软件"},
    };
    return entries[page];
}

// The height a label needs for one line of the largest rich text the program
// writes into the toolbar, in this font.
int richLineHeight(const QFont& font)
{
    QLabel probe;
    probe.setFont(font);
    probe.setText(QStringLiteral("<font size=5>成功次数:0 Xgy</font>"));
    return probe.sizeHint().height();
}

} // namespace

ToolBar::ToolBar(int daySuccesses, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout;
    auto* labelColumn = new QVBoxLayout;

    m_pages = {Page::Usage};
    if (G_SHOW_SHOWDAILI == 1)
        m_pages.append(Page::Agents);
    m_pages.append({Page::Settings, Page::MoodMail, Page::About});

    addButtons();
    for (ToolButton* button : std::as_const(m_buttons))
        row->addWidget(button, 0, Qt::AlignTop);

    addLabels(daySuccesses);
    row->addStretch(0);
    labelColumn->addWidget(m_countLabel, 0, Qt::AlignLeft);
    labelColumn->addWidget(m_tipLabel, 0, Qt::AlignLeft);
    labelColumn->addWidget(m_coordinateLabel, 0, Qt::AlignLeft);
    labelColumn->setContentsMargins(0, 0, 0, 0);
    // The lines' own leading separates them; the toolbar grows as little as it can.
    labelColumn->setSpacing(0);
    row->addLayout(labelColumn);
    for (int i = 0; i < 4; ++i)
        row->addStretch(0);
    row->setContentsMargins(0, 0, 0, 0);
    setLayout(row);
    // The labels' lines may need more than the buttons, with large fonts or scaling.
    setFixedHeight(qMax(kToolBarHeight, row->sizeHint().height()));
}

void ToolBar::addButtons()
{
    auto* mapper = new QSignalMapper(this);
    for (int position = 0; position < m_pages.size(); ++position) {
        const Entry& entry = entryOf(static_cast<int>(m_pages[position]));
        auto* button = new ToolButton(QString::fromUtf8(entry.icon), this, kToolBarHeight);
        m_buttons.append(button);
        connect(button, &ToolButton::myToolClicked, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(button, QString::number(position));
    }
    connect(mapper, &QSignalMapper::mappedString, this, &ToolBar::slotTurnPage);
    for (int position = 0; position < m_pages.size(); ++position) {
        const Entry& entry = entryOf(static_cast<int>(m_pages[position]));
        m_buttons[position]->setText(QString::fromUtf8(entry.label));
    }
}

void ToolBar::addLabels(int daySuccesses)
{
    m_countLabel = new QLabel(this);
    m_tipLabel = new QLabel(this);
    m_coordinateLabel = new QLabel(this);
    // The texts written here later are one line of size 5 rich text, taller
    // than the widget font: each label keeps that height even while empty,
    // so that no text is cut and the toolbar does not jump.
    const int lineHeight = richLineHeight(font());
    for (QLabel* label : {m_countLabel, m_tipLabel, m_coordinateLabel})
        label->setMinimumHeight(lineHeight);
    slotShowCounts(daySuccesses, 0);
}

void ToolBar::slotShowCounts(int successes, int failures)
{
    m_countLabel->setText(
        QStringLiteral("<font size=5>成功次数:%1 失败次数:%2</font>").arg(successes).arg(failures));
}

void ToolBar::slotShowTip(const QString& tip)
{
    m_tipLabel->setText(tip);
}

void ToolBar::slotTurnPage(const QString& index)
{
    for (int position = 0; position < m_pages.size(); ++position) {
        if (index != QString::number(position))
            continue;
        QWidget* dialog = createDialog(m_pages[position]);
        const QString title = QString::fromUtf8(entryOf(static_cast<int>(m_pages[position])).title);
        if (!title.isEmpty())
            dialog->setWindowTitle(title);
        dialog->show();
        return;
    }
}

QWidget* ToolBar::createDialog(Page page)
{
    switch (page) {
    case Page::Usage:
        return new UsageHelpDialog(this);
    case Page::Agents:
        return new ResellerDialog(this);
    case Page::Settings:
        return new SettingsDialog(this);
    case Page::MoodMail:
        return new MoodMailDialog(this);
    case Page::About:
        return new AboutUsDialog(this);
    }
    return nullptr;
}
