// Successes per day as bars, oldest day on the left. Days whose records are
// no longer kept are drawn as empty, dashed bars without a number, so that
// they are never read as days without a success.
#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

class QPainter;

class DayBarChart : public QWidget
{
    Q_OBJECT

public:
    explicit DayBarChart(QWidget* parent = nullptr);

    // `perDay` ends with `lastDay`; days before `firstKept` hold no records.
    void setDays(const QDate& lastDay, const QList<int>& perDay, const QDate& firstKept);

    QList<int> values() const { return m_perDay; }
    QDate day(int index) const;
    bool isKept(int index) const { return day(index) >= m_firstKept; }
    // Where the bar of `index` is painted, for a look at the chart.
    QRect barRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect plotArea() const;
    int highest() const;
    void paintBar(QPainter& painter, int index) const;

    QDate m_lastDay;
    QDate m_firstKept;
    QList<int> m_perDay;
};
