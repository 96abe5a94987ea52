// The main window's own title bar: the title, then the minimise and close buttons.
#pragma once

#include <QWidget>

class QLabel;

class TitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit TitleBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);

signals:
    void sigShowMin();

private:
    QLabel* m_titleLabel = nullptr;
};
