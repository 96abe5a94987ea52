// The apply sequence's buttons on one trial tab's page: found by their text
// in the item's own form and wherever the apply click newly showed them, and mapped
// through the tab's view onto the screen. The page's scripts cannot steer it:
// its scripts run in a world of their own, and a point is used only inside
// the view.
#pragma once

#include "automation/ButtonLocator.h"

#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class QWebEngineView;

class PageButtonLocator : public ButtonLocator
{
public:
    // Where the view lies, as plain numbers.
    struct ViewGeometry
    {
        // The whole view in Qt's global coordinates: its top left is the
        // page viewport's.
        QRect view;
        // The part of the view a click can reach, in Qt's global coordinates.
        QRect visible;
        // The view's zoom and the screen's device pixel ratio.
        double zoom = 1.0;
        double screenRatio = 1.0;
        // The screen's top left in Qt's global coordinates.
        QPoint screenOrigin;
    };

    explicit PageButtonLocator(QWebEngineView* view);

    // GUI thread only. Scrolls the page when the button lies outside the view.
    std::optional<Target> locate(Button button) override;
    Answer confirms(Evidence evidence) override;
    QRect screenRect() override;

    // The whole texts a button shows on the trial centre's pages.
    static QStringList labels(Button button);
    // Texts that tell an application went through, wherever they newly show.
    static QStringList successTexts();
    static ViewGeometry geometryOf(const QWebEngineView* view);
    // The page's answer {x, y} (viewport CSS pixels) on the screen; nothing
    // unless both are finite numbers and the point lies in the visible part.
    static std::optional<Target> targetFromAnswer(const QVariantMap& answer,
                                                  const ViewGeometry& geometry);
    // A rectangle of Qt's global coordinates in the screen's device pixels.
    static QRect toDevicePixels(const QRect& global, const ViewGeometry& geometry);
    // Whether no other window of the program covers the view at the point.
    static bool viewOwnsPoint(const QWebEngineView* view, const QPoint& global);

    // How long the page may take to answer.
    static constexpr int kTimeoutMs = 3000;
    // How often a page that gave no answer in time is asked again.
    static constexpr int kAskAgain = 2;

private:
    QVariant ask(const QString& kind, Button button);
    QVariant askForButton(Button button);

    QPointer<QWebEngineView> m_view;
    // This sequence's apply button was asked for and the page answered.
    bool m_applyAnswered = false;
    // Since then (or since the submit button was found) the page has shown
    // another document.
    bool m_documentChanged = false;
};
