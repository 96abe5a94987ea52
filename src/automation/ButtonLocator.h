// Tells the clicker where a button of the trial page lies on the screen, what
// the page itself shows after each step, and where the page lies on the
// screen. A trial tab hands the clicker one for its own page; every call is
// made on the GUI thread only, while the clicker's thread waits for the answer.
#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

class ButtonLocator
{
public:
    enum class Button { Apply, Submit, Close };

    // What the page must show for a step of the apply sequence to count.
    enum class Evidence {
        // After the apply click: the item's submit button is shown.
        DialogOpen,
        // After the submit click: the submit button is gone or hidden, a
        // close mark or a success text newly shows, or the document changed.
        Submitted,
        // After the submit click: the view shows another document, so no
        // panel is left to close.
        DocumentLeft
    };

    // The page's word on a step. Unknown leaves the verdict to the screen;
    // only No, evidence to the contrary, holds a step back.
    enum class Answer { Yes, No, Unknown };

    struct Target
    {
        // Device pixels of the screen: where the real pointer goes.
        QPoint screen;
        // Qt's global coordinates: mapped into the main window for window events.
        QPoint global;
        // The page was scrolled to bring the button into view.
        bool scrolled = false;
    };

    virtual ~ButtonLocator() = default;

    // Nothing when the page shows no such button that a click could reach.
    virtual std::optional<Target> locate(Button button) = 0;
    // Whether the page shows `evidence` now.
    virtual Answer confirms(Evidence evidence) = 0;
    // The page's visible rectangle on the screen, in device pixels; empty
    // when the page is not shown.
    virtual QRect screenRect() = 0;
};
