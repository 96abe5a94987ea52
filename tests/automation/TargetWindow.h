// A stand-in for the trial page: an "apply" target opens a large panel full of
// detail, "submit" changes that panel, "close" hides it. Every press on a
// target and every release over one is recorded by name, in order.
#pragma once

#include <QPoint>
#include <QStringList>
#include <QWidget>

class TargetWindow : public QWidget
{
    Q_OBJECT

public:
    explicit TargetWindow(const QString& title);

    // Centres of the targets and a spot where nothing reacts, in window coordinates.
    QPoint applyCentre() const;
    QPoint submitCentre() const;
    QPoint closeCentre() const;
    QPoint emptySpot() const;

    QStringList presses() const { return m_presses; }
    QStringList releases() const { return m_releases; }
    void setSubmitChangesPanel(bool changes) { m_submitChangesPanel = changes; }
    // Shows the panel without pressing anything.
    void openPanel();
    bool panelShown() const;

private:
    void onPress(const QString& target);
    void onRelease(const QString& target);

    QWidget* m_apply;
    QWidget* m_submit;
    QWidget* m_close;
    QWidget* m_panel;
    QStringList m_presses;
    QStringList m_releases;
    bool m_submitChangesPanel = true;
};
