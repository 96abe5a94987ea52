// The reseller information that the toolbar's agents entry opens.
#pragma once

#include <QDialog>
#include <QUrl>

class CDailiDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CDailiDlg(QWidget* parent = nullptr);

public slots:
    void anchorClickedSlot(const QUrl& url);
};
