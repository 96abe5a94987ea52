// A trial tab in a window of its own, held as the main window holds it: a
// page of a tab widget below the toolbar's count and tip labels.
#pragma once

#include <QPair>
#include <QString>
#include <QWidget>

class TrialTab;
class QLabel;
class QTabWidget;

class TabHost : public QWidget
{
public:
    // The window stands for the program's main window: `title` becomes the
    // title the clicker looks for in front.
    explicit TabHost(const QString& title);

    // `tab` becomes the page `label`; it raises this window by its title,
    // and its tips show in the tip label.
    void addTab(TrialTab* tab, const QString& label);
    // `tab`, added before, becomes the page shown.
    void setCurrentTab(TrialTab* tab);
    // Shows the window where the tests measure on; false when it never showed.
    bool showAndWait();

    QLabel* tipLabel() const { return m_tipLabel; }
    // The counts a tab last told, successes and failures; -1 before any.
    QPair<int, int> counts() const { return m_counts; }

private:
    QString m_title;
    QLabel* m_tipLabel;
    QPair<int, int> m_counts{-1, -1};
    QTabWidget* m_tabs;
};
