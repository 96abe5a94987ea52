#include "CategoryPicker.h"

#include "app/Globals.h"
#include "persistence/ConfigStore.h"
#include "persistence/ConfigValues.h"
#include "widgets/DialogLook.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The text before the first "&", or all of it.
QString nameOf(const QString& entry)
{
    return entry.section(QLatin1Char('&'), 0, 0);
}

} // namespace

CategoryPicker::CategoryPicker(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    DialogLook::setBackColor(this, 172, 192, 235);

    auto* layout = new QVBoxLayout;
    auto* buttonRow = new QHBoxLayout;
    m_confirmButton = new QPushButton(QStringLiteral("确认"), this);
    connect(m_confirmButton, &QPushButton::clicked, this, &CategoryPicker::slotButtonClick);
    buttonRow->addStretch();
    buttonRow->addWidget(m_confirmButton);
    buttonRow->addStretch();

    for (const QString& entry : std::as_const(G_SPECIESLIST))
        addGroup(entry);
    for (QGroupBox* group : std::as_const(m_groupBoxes))
        layout->addWidget(group);
    layout->addLayout(buttonRow);
    setLayout(layout);
    scrollWhenTooTall(layout);
}

// A real centre's tree has dozens of groups: then the groups scroll between
// the top of the picker and its button, and the picker fits the screen.
void CategoryPicker::scrollWhenTooTall(QVBoxLayout* layout)
{
    // Room for the window manager's title bar and borders, unknown before showing.
    const int frame = 2 * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const int available = screen()->availableGeometry().height() - frame;
    if (m_groupBoxes.isEmpty() || sizeHint().height() <= available)
        return;

    auto* groups = new QWidget;
    auto* groupColumn = new QVBoxLayout(groups);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groupColumn->setSpacing(layout->spacing());
    for (QGroupBox* group : std::as_const(m_groupBoxes)) {
        layout->removeWidget(group);
        groupColumn->addWidget(group);
    }
    auto* scrollArea = new QScrollArea(this);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    scrollArea->setWidget(groups);
    scrollArea->setMinimumWidth(groups->sizeHint().width() +
                                scrollArea->verticalScrollBar()->sizeHint().width());
    layout->insertWidget(0, scrollArea, 1);
    resize(sizeHint().width(), available);
}

// "group&id^item&id,item&id,": the group's own box first, then its items.
void CategoryPicker::addGroup(const QString& entry)
{
    auto* group = new QGroupBox(this);
    auto* grid = new QGridLayout;
    m_groupBoxes.append(group);
    m_gridLayouts.append(grid);

    const QStringList parts = entry.split(QLatin1Char('^'));
    if (parts.size() == 2) {
        const QString& groupKey = parts.at(0);
        group->setObjectName(groupKey);
        group->setTitle(nameOf(groupKey));
        const QStringList items =
            QStringList{groupKey} + parts.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int i = 0; i < items.size(); ++i) {
            auto* box = new QCheckBox(nameOf(items.at(i)), group);
            box->setObjectName(items.at(i));
            connect(box, &QCheckBox::stateChanged, this, &CategoryPicker::slotCheckBoxChange);
            m_checkBoxes.append(box);
            grid->addWidget(box, i / BoxesPerRow, i % BoxesPerRow);
        }
    }
    group->setLayout(grid);
}

void CategoryPicker::slotButtonClick()
{
    qDebug("确认按钮已经点击");
    QStringList chosen;
    for (const QCheckBox* box : std::as_const(m_checkBoxes)) {
        if (!box->isChecked())
            continue;
        qDebug().noquote() << "选择品种列表:" << box->objectName();
        chosen.append(box->objectName());
    }
    ConfigStore::storeList(QStringLiteral("deid/id"), G_DEIDLIST, chosen);
    // The load may download the catalogue in a nested loop: the picker is out
    // of the user's reach before that, and it may be gone when the load ends.
    hide();
    setEnabled(false);
    const QPointer<CategoryPicker> alive(this);
    if (G_CONFIG)
        G_CONFIG->loadConfig();
    if (alive)
        emit sigCategoriesChosen();
}

void CategoryPicker::slotWinClose() {}

void CategoryPicker::slotCheckBoxChange(int state)
{
    Q_UNUSED(state);
}
