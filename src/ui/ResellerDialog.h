// The reseller information that the toolbar's agents entry opens.
#pragma once

#include <QDialog>
#include <QUrl>

class ResellerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ResellerDialog(QWidget* parent = nullptr);

public slots:
    void anchorClickedSlot(const QUrl& url);
};
