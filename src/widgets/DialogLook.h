// The look the program's windows share: plain white message boxes and the
// background colours of its dialogs.
#pragma once

#include <QString>

class QWidget;

class DialogLook
{
public:
    DialogLook() = delete;

    // A modal box without icon with one "确定" button; returns when it is
    // closed. In a run nobody watches, the text goes to standard error and
    // the debug log instead, and the call returns at once.
    static int showMessage(const QString& title, const QString& text, QWidget* parent);
    static void setBackColor(QWidget* widget, int red, int green, int blue);
    // The blue of the main window and the trial tabs.
    static void setMainBackColor(QWidget* widget);
};
