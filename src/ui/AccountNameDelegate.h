// Shows a records column of account names as the user knows them, decoded
// from the login cookie's percent-encoding; the model keeps the stored text.
#pragma once

#include <QStyledItemDelegate>

class AccountNameDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit AccountNameDelegate(QObject* parent = nullptr);

    QString displayText(const QVariant& value, const QLocale& locale) const override;
};
