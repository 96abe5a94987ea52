// A mood icon with its caption below; clicking anywhere on it counts.
#pragma once

#include <QToolButton>

class QLabel;

class CMoodButton : public QToolButton
{
    Q_OBJECT

public:
    CMoodButton(const QString& iconPath, const QString& caption, int height,
                QWidget* parent = nullptr);

    QString caption() const;

private:
    QLabel* m_caption = nullptr;
};
