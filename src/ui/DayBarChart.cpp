/*
 * Paints a list of daily counts as bars scaled to the largest kept count. setDays() swaps the data
 * and requests a repaint; paintEvent() then draws bar by bar, taking each rectangle from
 * barRect(), which works from the widget's current size, so no geometry is stored. A bar's date
 * follows from its index and the last day, and that date decides between a solid and a hatched
 * bar.
 */
#include "ui/DayBarChart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

const QColor kBarColour(0x3a, 0x7b, 0xd5);
const QColor kAxisColour(0x99, 0x99, 0x99);
const QColor kNotKeptColour(0xbb, 0xbb, 0xbb);
constexpr int kMargin = 4;

} // namespace

DayBarChart::DayBarChart(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DayBarChart::setDays(const QDate& lastDay, const QList<int>& perDay, const QDate& firstKept)
{
    m_lastDay = lastDay;
    m_perDay = perDay;
    m_firstKept = firstKept;
    update();
}

QDate DayBarChart::day(int index) const
{
    // The last index maps to the last day: with 14 values, index 13 is that day and index 0 lies
    // 13 days before it.
    return m_lastDay.addDays(index - (m_perDay.size() - 1));
}

QSize DayBarChart::sizeHint() const
{
    return {14 * 40, 170};
}

QSize DayBarChart::minimumSizeHint() const
{
    return {14 * 28, 120};
}

QRect DayBarChart::plotArea() const
{
    const int text = fontMetrics().height();
    // A line for the numbers above the bars, one for the days below.
    return rect().adjusted(kMargin, kMargin + text, -kMargin, -kMargin - text);
}

int DayBarChart::highest() const
{
    // Starting at 1 keeps the division in barRect() defined when there are no counts or all of
    // them are zero.
    int most = 1;
    for (int i = 0; i < m_perDay.size(); ++i) {
        if (isKept(i))
            most = std::max(most, m_perDay.at(i));
    }
    return most;
}

QRect DayBarChart::barRect(int index) const
{
    const QRect plot = plotArea();
    // An empty list counts as one slot, which avoids a division by zero. A plot 552 wide with 14
    // days gives slots of 39, bars of 23 and a gap of 8 to the left of each bar.
    const int slot = plot.width() / std::max<int>(1, int(m_perDay.size()));
    const int width = std::max(4, slot * 3 / 5);
    const int left = plot.left() + index * slot + (slot - width) / 2;
    if (!isKept(index))
        return {left, plot.top(), width, plot.height()};
    // Multiplying before dividing keeps the fraction: a plot height of 130 with 3 of at most 4
    // gives 97, whereas 3 / 4 alone would be 0.
    const int height = plot.height() * m_perDay.value(index) / highest();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. A count of zero gives
    // an empty rectangle, so just its number shows.
    return {left, plot.bottom() - height + 1, width, height};
}

void DayBarChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QRect plot = plotArea();
    painter.setPen(kAxisColour);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    for (int i = 0; i < m_perDay.size(); ++i)
        paintBar(painter, i);
}

void DayBarChart::paintBar(QPainter& painter, int index) const
{
    const QRect bar = barRect(index);
    const int text = fontMetrics().height();
    const QRect below(bar.center().x() - 30, plotArea().bottom() + 2, 60, text);
    const QString label = day(index).toString(QStringLiteral("M-d"));
    if (!isKept(index)) {
        painter.setPen(QPen(kNotKeptColour, 1, Qt::DashLine));
        painter.setBrush(QBrush(kNotKeptColour, Qt::BDiagPattern));
        // A one-pixel outline reaches one pixel past the rectangle at the right and bottom; the
        // adjustment keeps it within the bar.
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
        painter.setPen(kNotKeptColour);
        painter.drawText(below, Qt::AlignCenter, label);
        return;
    }
    painter.fillRect(bar, kBarColour);
    painter.setPen(palette().text().color());
    const QRect above(bar.center().x() - 30, bar.top() - text - 1, 60, text);
    painter.drawText(above, Qt::AlignCenter, QString::number(m_perDay.at(index)));
    painter.drawText(below, Qt::AlignCenter, label);
}
