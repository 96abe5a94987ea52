// What one apply request is for, taken when a tab asks the clicker: the
// verdict is recorded under exactly these, whatever the view shows by then.
#pragma once

#include <QString>

struct ApplyRequest
{
    QString title;
    QString url;
    QString account;
    // "yyyy-MM-dd"
    QString day;
};
