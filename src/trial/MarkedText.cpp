#include "trial/MarkedText.h"

QString MarkedText::between(bool* ok, const QString& start, const QString& end, const QString& text)
{
    *ok = false;
    const qsizetype from = text.indexOf(start);
    if (from < 0)
        return {};
    const qsizetype valueStart = from + start.size();
    const qsizetype to = text.indexOf(end, valueStart);
    if (to < 0)
        return {};
    const QString value = text.mid(valueStart, to - valueStart);
    *ok = !value.isEmpty();
    return value;
}
