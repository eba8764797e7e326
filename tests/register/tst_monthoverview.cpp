// The month overview of the search panel through the real main window: cheques printed through
// the cheque job over a year and more (one voided, one never printed, one outside the twelve
// months); the chart's bars and the counts above them equal what the register's rows of each month
// paid, as the date search lists them; a click on a bar searches its month; a screenshot is kept.
#include "register/MonthChart.h"
#include "store/ChequeHistory.h"
#include "tests/register/RegisterFixture.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateEdit>
#include <QDir>
#include <QSqlQuery>
#include <QTabWidget>

using namespace Zt_typro;

class TestMonthOverview : public QObject
{
    Q_OBJECT
private slots:
    void barsAreTheRegistersMonthsAndSearchThem();
};

void TestMonthOverview::barsAreTheRegistersMonthsAndSearchThem()
{
    RegisterFixture f;
    f.print(QDate(2026, 6, 3), QStringLiteral("60001"), QStringLiteral("甲公司"), QStringLiteral("100"),
            QStringLiteral("货款"));
    f.print(QDate(2026, 6, 10), QStringLiteral("60002"), QStringLiteral("乙公司"), QStringLiteral("250.5"),
            QStringLiteral("货款"));
    f.print(QDate(2026, 4, 1), QStringLiteral("60003"), QStringLiteral("丙公司"), QStringLiteral("30"),
            QStringLiteral("运费"));
    f.print(QDate(2026, 4, 2), QStringLiteral("60004"), QStringLiteral("丁公司"), QStringLiteral("40"),
            QStringLiteral("运费"));
    f.print(QDate(2025, 6, 30), QStringLiteral("60005"), QStringLiteral("戊公司"), QStringLiteral("999"),
            QStringLiteral("押金"));
    f.print(QDate(2025, 7, 15), QStringLiteral("60006"), QStringLiteral("己公司"), QStringLiteral("5"),
            QStringLiteral("杂费"));
    QSqlQuery q(QSqlDatabase::database(D_M->connectionName()));
    QVERIFY(q.exec(QStringLiteral("SELECT rowid FROM zp WHERE ph = '60004'")) && q.next());
    AddChequeEvent(*D_M, q.value(0).toLongLong(), ChequeEvent::Voided, QStringLiteral("重复"));
    // Registered, never printed: no payment.
    QVERIFY(
        q.exec(QStringLiteral("INSERT INTO zp (ph, skr, je, yt, nian, yue, ri, fjxx, rq, hkfs) VALUES"
                              " ('60007', '庚公司', '70.00', '货款', '2026', '5', '5', '', '2026-05-05', '转帐')")));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO zpls (zpid, sj, czy, fssj) SELECT rowid, '登记', '出纳',"
                                  " '2026-05-05 09:00:00' FROM zp WHERE ph = '60007'")));

    SetToday(QDate(2026, 6, 20));
    f.openSearch();
    f.panel->PageControl_cxfs->setCurrentWidget(f.panel->TabSheet_yd);
    MonthChart* chart = f.panel->ChartView_yd;
    QVERIFY(chart->isVisible());
    QCOMPARE(chart->series()->count(), 1);
    const QBarSet* bars = chart->series()->barSets().first();
    const QList<qreal> shown = [&] {
        QList<qreal> values;
        for (int i = 0; i < bars->count(); ++i)
            values << bars->at(i);
        return values;
    }();
    QCOMPARE(bars->count(), 12);
    QCOMPARE(chart->months().first().month, QDate(2025, 7, 1));
    QCOMPARE(chart->months().last().month, QDate(2026, 6, 1));
    const QStringList counts = chart->countTexts();
    QCOMPARE(counts.size(), 12);

    // Each month as the register lists it: the cheques printed or printed again, summed.
    double year = 0;
    for (int i = 0; i < 12; ++i) {
        const QDate first = QDate(2025, 7, 1).addMonths(i);
        f.search(1, first, first.addMonths(1).addDays(-1));
        const QStringList amounts = f.column(3);
        const QStringList states = f.column(6);
        double paid = 0;
        int n = 0;
        for (int r = 0; r < amounts.size(); ++r) {
            if (states.at(r) == QString::fromUtf8(kStatePrinted) ||
                states.at(r) == QString::fromUtf8(kStateReprinted)) {
                paid += QString(amounts.at(r)).remove(QLatin1Char(',')).toDouble();
                ++n;
            }
        }
        QVERIFY2(qAbs(shown.at(i) - paid) < 0.005,
                 qPrintable(QStringLiteral("%1: %2 / %3").arg(first.toString(Qt::ISODate)).arg(shown.at(i)).arg(paid)));
        QCOMPARE(counts.at(i), QString::number(n));
        year += paid;
    }
    QVERIFY(qAbs(year - 385.5) < 0.005); // 60001, 60002, 60003, 60006

    // The chart as the operator sees it, kept beside the test's home folder; read again as the tab
    // comes back.
    f.panel->PageControl_cxfs->setCurrentWidget(f.panel->TabSheet_yd);
    bars = chart->series()->barSets().first();
    const QString folder = QDir(qEnvironmentVariable("HOME")).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    const QImage shot = f.panel->grab().toImage();
    QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("month-overview.png"))));
    // June's bar is drawn: its middle is not the chart's background.
    const QPointF june = chart->chart()->mapToPosition(QPointF(11, bars->at(11) / 2), chart->series());
    const QPoint onView = chart->mapFromScene(june);
    const QImage view = chart->grab().toImage();
    QVERIFY(view.pixelColor(onView) != chart->chart()->backgroundBrush().color());

    // A click on April's bar searches April on the date tab.
    const QPointF april = chart->chart()->mapToPosition(QPointF(9, bars->at(9) / 2), chart->series());
    QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->mapFromScene(april));
    QCOMPARE(f.panel->PageControl_cxfs->currentWidget(), f.panel->TabSheet_rq);
    QCOMPARE(f.panel->DateTimePicker_ks->date(), QDate(2026, 4, 1));
    QCOMPARE(f.panel->DateTimePicker_zz->date(), QDate(2026, 4, 30));
    QVERIFY(f.result->isVisible());
    QCOMPARE(f.column(0), QStringList({"60003", "60004"}));
}

QTEST_MAIN(TestMonthOverview)
#include "tst_monthoverview.moc"
