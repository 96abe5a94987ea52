// The toolbar under the title bar: one image button per dialog it opens,
// then the count, tip and coordinate labels.
#pragma once

#include <QList>
#include <QWidget>

class ToolButton;
class QLabel;

class ToolBar : public QWidget
{
    Q_OBJECT

public:
    // The count label starts with today's `daySuccesses`.
    explicit ToolBar(int daySuccesses, QWidget* parent = nullptr);

    QLabel* countLabel() const { return m_countLabel; }
    QLabel* tipLabel() const { return m_tipLabel; }
    QLabel* coordinateLabel() const { return m_coordinateLabel; }
    QList<ToolButton*> buttons() const { return m_buttons; }

public slots:
    void slotShowCounts(int successes, int failures);
    void slotShowTip(const QString& tip);
    // Opens a new dialog of the entry at this position ("0", "1", ...).
    void slotTurnPage(const QString& index);

private:
    enum class Page { Usage, Agents, Settings, MoodMail, About };

    void addButtons();
    void addLabels(int daySuccesses);
    QWidget* createDialog(Page page);

    QLabel* m_countLabel = nullptr;
    QLabel* m_tipLabel = nullptr;
    QLabel* m_coordinateLabel = nullptr;
    QList<ToolButton*> m_buttons;
    // The dialog behind each button, in the same order.
    QList<Page> m_pages;
};
