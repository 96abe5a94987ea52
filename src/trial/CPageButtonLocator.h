// The apply sequence's buttons on one trial tab's page: found by their text
// in the page, and mapped through the tab's view onto the screen.
#pragma once

#include "automation/CButtonLocator.h"

#include <QPointF>
#include <QPointer>
#include <QStringList>

class QWebEngineView;

class CPageButtonLocator : public CButtonLocator
{
public:
    explicit CPageButtonLocator(QWebEngineView* view);

    // GUI thread only. Scrolls the page when the button lies outside the view.
    std::optional<Target> locate(Button button) override;
    bool confirms(Evidence evidence) override;
    QRect screenRect() override;

    // The whole texts a button shows on the trial centre's pages.
    static QStringList labels(Button button);
    // A point of the page's viewport (CSS pixels) on the screen, for a page
    // whose window.devicePixelRatio is `pageRatio` (zoom times the screen's).
    static Target targetFor(const QWebEngineView* view, const QPointF& cssPoint, double pageRatio);
    // A rectangle of Qt's global coordinates in the screen's device pixels.
    static QRect toDevicePixels(const QWebEngineView* view, const QRect& global);

    // How long the page may take to answer.
    static constexpr int kTimeoutMs = 3000;

private:
    QPointer<QWebEngineView> m_view;
};
