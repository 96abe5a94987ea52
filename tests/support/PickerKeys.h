// Choosing categories in the automatic tab's picker with the real keyboard,
// on the practice centre's catalogue.
#pragma once

#include "SitePages.h"
#include "XTestPointer.h"
#include "trial/TrialCatalogue.h"

#include <QStringList>
#include <QTest>

namespace PickerKeys {

// Where a category's box comes in the picker's tab order: the confirm button
// first, then every box in the order the picker builds them; -1 when the
// catalogue has no such box. `endless`: the catalogue that also offers the
// centre's endless category.
inline int tabsToBox(const QString& category, bool endless = false)
{
    const SitePages::Page list = SitePages::list({}, endless);
    const QStringList entries = TrialCatalogue::parseCategories(QString::fromUtf8(list.body));
    int position = 1;
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('^'));
        const QStringList boxes = QStringList{parts.value(0)} +
                                  parts.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& box : boxes) {
            if (box == category)
                return position;
            ++position;
        }
    }
    return -1;
}

// Ticks `categories` (in tab order) in the picker that has just opened, and
// confirms.
inline void choose(XTestPointer& keyboard, const QStringList& categories, bool endless = false)
{
    int focused = 0;
    for (const QString& category : categories) {
        const int position = tabsToBox(category, endless);
        for (; focused < position; ++focused) {
            keyboard.tapKey("Tab");
            QTest::qWait(30);
        }
        keyboard.tapKey("space");
    }
    keyboard.tapKey("Return");
}

} // namespace PickerKeys
