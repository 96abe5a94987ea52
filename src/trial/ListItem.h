// One item of a trial list page, as the page links it.
#pragma once

#include <QString>

struct ListItem
{
    // The address of the item's application page, as the link has it.
    QString url;
    QString title;
};
