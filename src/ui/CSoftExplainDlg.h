// The usage help that the toolbar's first entry opens.
#pragma once

#include <QDialog>
#include <QUrl>

class CSoftExplainDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSoftExplainDlg(QWidget* parent = nullptr);

public slots:
    void anchorClickedSlot(const QUrl& url);
};
