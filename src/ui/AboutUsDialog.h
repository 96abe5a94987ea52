// The about box: program name, version, slogan, maker and web site. It has
// no title bar of its own worth grabbing, so its body can be dragged.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class AboutUsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutUsDialog(QWidget* parent = nullptr);

    // The version part of a title: from its first upper-case V to the end,
    // or the whole title when it has none.
    static QString versionOf(const QString& title);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void createLabels();
    void createLayout();

    int m_dragX = 0;
    int m_dragY = 0;
    bool m_dragging = false;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_sloganLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_makerLabel = nullptr;
    QLabel* m_webLabel = nullptr;
    QLabel* m_imageLabel = nullptr;
    QPushButton* m_closeButton = nullptr;
};
