// Tells the clicker where a button of the trial page lies on the screen. A
// trial tab hands the clicker one for its own page; locate() is called on the
// GUI thread only, while the clicker's thread waits for the answer.
#pragma once

#include <QPoint>

#include <optional>

class CButtonLocator
{
public:
    enum class Button { Apply, Submit, Close };

    struct Target
    {
        // Device pixels of the screen: where the real pointer goes.
        QPoint screen;
        // Qt's global coordinates: mapped into the main window for window events.
        QPoint global;
        // The page was scrolled to bring the button into view.
        bool scrolled = false;
    };

    virtual ~CButtonLocator() = default;

    // Nothing when the page shows no such button that a click could reach.
    virtual std::optional<Target> locate(Button button) = 0;
};
