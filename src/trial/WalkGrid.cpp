#include "WalkGrid.h"

bool WalkGrid::advance(const Cells& cells)
{
    // The first step clicks the first cell; then right, then the next row.
    if (m_count % 2 == 1) {
        m_position.rx() += cells.width;
    } else if (m_count != 0) {
        m_position.setX(cells.x);
        m_position.ry() += cells.height;
    }
    ++m_count;
    if (m_count <= kCellsPerPage)
        return true;
    m_count = 0;
    restart(cells);
    return false;
}
