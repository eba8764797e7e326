#pragma once

#include "store/DayEnd.h"

#include <QChartView>
#include <QList>

class QBarSeries;
class QGraphicsSimpleTextItem;

/// The month overview of the search panel (ChartView_yd): what the cheques of each of the last
/// twelve months paid, one bar a month (Qt Charts), the count of cheques above each bar, the
/// month and total in a bar's tooltip. A click on a bar reports its month.
class MonthChart : public QChartView
{
    Q_OBJECT
public:
    explicit MonthChart(QWidget* parent);

    /// Shows months (oldest first) as the bars.
    void showMonths(const QList<Zt_typro::MonthTotal>& months);

    /// The bars as shown: one set, one value (yuan) per month.
    QBarSeries* series() const { return m_series; }
    /// The months shown, oldest first.
    const QList<Zt_typro::MonthTotal>& months() const { return m_months; }
    /// The texts above the bars, in the months' order.
    QStringList countTexts() const;

signals:
    /// A bar was clicked: the first day of its month.
    void monthClicked(const QDate& month);

private:
    void placeCounts();
    /// The months' names and the counts: a little smaller than the panel's text.
    QFont smallFont() const;

    QBarSeries* m_series;
    QList<Zt_typro::MonthTotal> m_months;
    QList<QGraphicsSimpleTextItem*> m_counts;
};
