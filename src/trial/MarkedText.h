// Cuts the text between two markers of a page: the one rule every reader of
// marked page text uses (the answer's attribute line, the item title, the
// catalogue's navigation).
#pragma once

#include <QString>

class MarkedText
{
public:
    MarkedText() = delete;

    // The text after the first `start` up to the first `end` after it; empty
    // when either is missing. *ok says whether the cut holds any text.
    static QString between(bool* ok, const QString& start, const QString& end, const QString& text);
};
