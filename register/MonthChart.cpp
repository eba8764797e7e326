#include "register/MonthChart.h"

#include "numerals/Amount.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QToolTip>
#include <QValueAxis>

QFont MonthChart::smallFont() const
{
    QFont small = font();
    small.setPointSizeF(qMax(6.0, small.pointSizeF() - 1.5));
    return small;
}

// The view is made with its chart: a chart set later would leave the view's first one behind.
MonthChart::MonthChart(QWidget* parent)
    : QChartView(new QChart, parent),
      m_series(new QBarSeries)
{
    setObjectName(QStringLiteral("ChartView_yd"));
    QChart* chart = this->chart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 14, 2, 0));
    chart->setBackgroundRoundness(0);
    chart->addSeries(m_series);
    m_series->setBarWidth(0.7);
    auto* months = new QBarCategoryAxis;
    months->setLabelsFont(smallFont());
    months->setGridLineVisible(false);
    chart->addAxis(months, Qt::AlignBottom);
    m_series->attachAxis(months);
    auto* amounts = new QValueAxis;
    amounts->setVisible(false);
    chart->addAxis(amounts, Qt::AlignLeft);
    m_series->attachAxis(amounts);
    setRenderHint(QPainter::Antialiasing);
    setToolTip(QStringLiteral(
        "最近十二个月每月支付的支票（已打印及重打，作废的除外），柱上是张数；点击一个月查询这个月的支票"));

    connect(m_series, &QBarSeries::clicked, this, [this](int index, QBarSet*) {
        if (index >= 0 && index < m_months.size())
            emit monthClicked(m_months.at(index).month);
    });
    connect(m_series, &QBarSeries::hovered, this, [this](bool on, int index, QBarSet*) {
        if (!on || index < 0 || index >= m_months.size()) {
            QToolTip::hideText();
            return;
        }
        const Zt_typro::MonthTotal& m = m_months.at(index);
        QToolTip::showText(QCursor::pos(), QStringLiteral("%1: %2 张，￥%3")
                                               .arg(m.month.toString(QStringLiteral("yyyy年M月")))
                                               .arg(m.count)
                                               .arg(Zt_typro::GroupedAmountText(m.fen)));
    });
    connect(chart, &QChart::plotAreaChanged, this, [this] { placeCounts(); });
}

void MonthChart::showMonths(const QList<Zt_typro::MonthTotal>& months)
{
    m_months = months;
    m_series->clear();
    qDeleteAll(m_counts);
    m_counts.clear();
    auto* paid = new QBarSet(QStringLiteral("支付金额"));
    QStringList names;
    double highest = 0;
    for (const Zt_typro::MonthTotal& m : months) {
        const double yuan = double(m.fen) / 100.0;
        *paid << yuan;
        highest = qMax(highest, yuan);
        // The months only: a bar's tooltip names its year.
        names << m.month.toString(QStringLiteral("M月"));
        auto* count = new QGraphicsSimpleTextItem(QString::number(m.count), chart());
        count->setFont(smallFont());
        m_counts << count;
    }
    m_series->append(paid);
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart()->axes(Qt::Horizontal).value(0));
    axis->clear();
    axis->append(names);
    auto* values = qobject_cast<QValueAxis*>(chart()->axes(Qt::Vertical).value(0));
    values->setRange(0, highest > 0 ? highest : 1);
    placeCounts();
}

QStringList MonthChart::countTexts() const
{
    QStringList out;
    for (const QGraphicsSimpleTextItem* c : m_counts)
        out << c->text();
    return out;
}

void MonthChart::placeCounts()
{
    if (m_series->count() == 0)
        return;
    const QBarSet* paid = m_series->barSets().first();
    for (int i = 0; i < m_counts.size() && i < paid->count(); ++i) {
        const QPointF top = chart()->mapToPosition(QPointF(i, paid->at(i)), m_series);
        QGraphicsSimpleTextItem* count = m_counts.at(i);
        const QRectF box = count->boundingRect();
        count->setPos(top.x() - box.width() / 2, top.y() - box.height() - 1);
    }
}
