// Where the automatic walk clicks on a list page: two items per row, three
// rows, from the first cell's point. The cell geometry is passed on every
// step, so that a change in the settings takes effect on the next step.
#pragma once

#include <QPoint>

class WalkGrid
{
public:
    // The first cell's click point and the distance between cells.
    struct Cells
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // Clicks on one list page before the next page is opened.
    static constexpr int kCellsPerPage = 6;

    WalkGrid() = default;
    explicit WalkGrid(const Cells& cells) : m_position(cells.x, cells.y) {}

    // On to the next cell. False on the step after the page's last cell: the
    // next page is due, and the walk is back at the first cell with a count of 0.
    bool advance(const Cells& cells);
    // Back to the first cell; the count goes on.
    void restart(const Cells& cells) { m_position = QPoint(cells.x, cells.y); }

    // Cells clicked on this page, 0 to kCellsPerPage.
    int count() const { return m_count; }
    QPoint position() const { return m_position; }

private:
    int m_count = 0;
    QPoint m_position;
};
