/*
 * Shows the program's message boxes and paints dialog backgrounds through the palette. An
 * unattended run gets the text told instead of a box, so that exec() cannot block it for good.
 */
#include "widgets/DialogLook.h"

#include "app/Unattended.h"

#include <QMessageBox>
#include <QPalette>
#include <QWidget>

int DialogLook::showMessage(const QString& title, const QString& text, QWidget* parent)
{
    // Nobody would ever close the box.
    if (Unattended::isActive()) {
        Unattended::tell(title, text);
        return QMessageBox::Ok;
    }
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setStyleSheet(QStringLiteral("background-color:white"));
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    box.addButton(QStringLiteral("确定"), QMessageBox::ActionRole);
    return box.exec();
}

void DialogLook::setBackColor(QWidget* widget, int red, int green, int blue)
{
    // Starts from the widget's own palette so that its other colours survive. A child widget shows
    // the new one only if it fills its own background.
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(red, green, blue, 255)));
    widget->setPalette(palette);
}

void DialogLook::setMainBackColor(QWidget* widget)
{
    setBackColor(widget, 119, 157, 238);
}
