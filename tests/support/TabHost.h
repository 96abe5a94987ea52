// A trial tab in a window of its own, held as the main window holds it: a
// page of a tab widget below the toolbar's count and tip labels.
#pragma once

#include <QString>
#include <QWidget>

class TrialTab;
class QLabel;
class QTabWidget;

class TabHost : public QWidget
{
public:
    explicit TabHost(const QString& title);

    // `tab` becomes the page `label`; it raises this window by its title and
    // writes its counts and tips into the labels.
    void addTab(TrialTab* tab, const QString& label);
    // `tab`, added before, becomes the page shown.
    void setCurrentTab(TrialTab* tab);
    // Shows the window where the tests measure on; false when it never showed.
    bool showAndWait();

    QLabel* countLabel() const { return m_countLabel; }
    QLabel* tipLabel() const { return m_tipLabel; }

private:
    QString m_title;
    QLabel* m_countLabel;
    QLabel* m_tipLabel;
    QTabWidget* m_tabs;
};
