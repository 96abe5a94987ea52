// The category picker: one group box per catalogue group with a check box
// for the whole group and one per item category. Confirming stores the
// checked ones as deid/id0, 1, ... and reloads the configuration.
#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QVBoxLayout;

class CategoryPicker : public QDialog
{
    Q_OBJECT

public:
    explicit CategoryPicker(QWidget* parent = nullptr);

    // Boxes per row of a group's grid.
    static constexpr int BoxesPerRow = 8;

signals:
    // The choice is stored and loaded.
    void sigCategoriesChosen();
    // Declared for the filter the picker once had; never emitted.
    void sigFilterComm();

public slots:
    void slotButtonClick();
    // No effect: closing only hides the picker.
    void slotWinClose();
    // No effect: nothing happens until the choice is confirmed.
    void slotCheckBoxChange(int state);

private:
    void addGroup(const QString& entry);
    void scrollWhenTooTall(QVBoxLayout* layout);

    QList<QCheckBox*> m_checkBoxes;
    QList<QGroupBox*> m_groupBoxes;
    QList<QGridLayout*> m_gridLayouts;
    QPushButton* m_confirmButton = nullptr;
};
