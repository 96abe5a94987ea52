// The usage help that the toolbar's first entry opens.
#pragma once

#include <QDialog>
#include <QUrl>

class UsageHelpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UsageHelpDialog(QWidget* parent = nullptr);

public slots:
    void anchorClickedSlot(const QUrl& url);
};
