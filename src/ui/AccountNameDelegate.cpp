/*
 * Passes the base class's formatted text through the account decoder, so only the display changes,
 * not the model.
 */
#include "ui/AccountNameDelegate.h"

#include "persistence/RecordSummary.h"

AccountNameDelegate::AccountNameDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString AccountNameDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    return RecordSummary::accountText(QStyledItemDelegate::displayText(value, locale));
}
