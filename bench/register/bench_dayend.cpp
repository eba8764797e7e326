// The day-end and the month overview on a large register (the local file): 1,000,000 cheques
// over nine years, each registered and printed, one in a hundred voided, every one on a leaf of
// a cheque book (10,000 books of 100 leaves used to the end), then a busy day of 500 cheques in
// six new books, three numbers skipped, a blank leaf lost. Timed: the day-end of the busy day as
// the panel reads it (target 100 ms) and the twelve months' overview as the search panel's 月度
// tab shows it (target 50 ms). The register is generated once into a folder of the temporary
// folder and reused by later runs.
// Run by hand: bench_dayend [--runs N]
#include "common/Clock.h"
#include "register/MonthChart.h"
#include "store/DataModule.h"
#include "store/DayEnd.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Zt_typro;

namespace
{
constexpr int kOldCheques = 1000000;
constexpr int kDayCheques = 500;
const QDate kBusyDay(2026, 12, 10);

bool run(QSqlQuery& q, const QString& sql)
{
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

bool generate(TD_M& dm)
{
    bool ok = true;
    dm.transaction([&] {
        QSqlQuery q(QSqlDatabase::database(dm.connectionName()));
        const QString day = kBusyDay.toString(Qt::ISODate);
        ok = run(q, QStringLiteral(
                        "insert into zh (rowid, mc, fkhmc, cprzh, mr) values (1, '基本户', '工行', '123', 1)")) &&
             // The old cheques: 300 a day from 2017-10-01, on the leaves of 10,000 books used up.
             run(q,
                 QStringLiteral("with recursive b(i) as (select 0 union all select i + 1 from b where i + 1 < %1)"
                                " insert into zpb (rowid, zhid, hkfs, qs, zz, gmrq, czy, fssj) select i + 1, 1, '转帐',"
                                " printf('%08d', 10000000 + i * 100), printf('%08d', 10000000 + i * 100 + 99),"
                                " '2017-09-01', 'bench', '2017-09-01 09:00:00' from b")
                     .arg(kOldCheques / 100)) &&
             run(q, QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < %1)"
                                   " insert into zp (rowid, ph, skr, je, yt, nian, yue, ri, rq, hkfs)"
                                   " select i + 1, printf('%08d', 10000000 + i), '收款单位' || (i % 500),"
                                   " (i % 9000 + 1) || '.00', '货款', '2024', '3', '15',"
                                   " date('2017-10-01', '+' || (i / 300) || ' days'), '转帐' from n")
                        .arg(kOldCheques)) &&
             run(q,
                 QStringLiteral("insert into zpyz (zpid, zhid, zpbid, ph, kb) select rowid, 1, (rowid - 1) / 100 + 1,"
                                " ph, 0 from zp")) &&
             run(q, QStringLiteral("insert into zpls (zpid, sj, czy, fssj) select rowid, '登记', 'bench',"
                                   " rq || ' 09:00:00' from zp")) &&
             run(q, QStringLiteral("insert into zpls (zpid, sj, sm, czy, fssj) select rowid, '打印', 'P', 'bench',"
                                   " rq || ' 09:01:00' from zp")) &&
             run(q, QStringLiteral("insert into zpls (zpid, sj, sm, czy, fssj) select rowid, '作废', '写错', 'bench',"
                                   " rq || ' 10:00:00' from zp where rowid % 100 = 0")) &&
             // The busy day: six books of 100, 500 cheques, three numbers skipped, a blank lost.
             run(q, QStringLiteral("with recursive b(i) as (select 0 union all select i + 1 from b where i + 1 < 6)"
                                   " insert into zpb (zhid, hkfs, qs, zz, gmrq, czy, fssj) select 1, '转帐',"
                                   " printf('%08d', 20000000 + i * 100), printf('%08d', 20000000 + i * 100 + 99),"
                                   " '%1', 'bench', '%1 08:00:00' from b")
                        .arg(day)) &&
             run(q, QStringLiteral(
                        "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < %1)"
                        " insert into zp (ph, skr, je, yt, nian, yue, ri, rq, hkfs)"
                        " select printf('%08d', 20000000 + i + (i >= 100) + (i >= 200) + (i >= 300)),"
                        " '收款单位' || (i % 37), (i % 900 + 1) || '.50', '货款', '2026', '12', '10', '%2', '转帐'"
                        " from n")
                        .arg(kDayCheques)
                        .arg(day)) &&
             run(q,
                 QStringLiteral("insert into zpyz (zpid, zhid, zpbid, ph, kb) select zp.rowid, 1, zpb.rowid, zp.ph, 0"
                                " from zp join zpb on zp.ph between zpb.qs and zpb.zz where zp.rq = '%1'")
                     .arg(day)) &&
             run(q, QStringLiteral("insert into zpls (zpid, sj, czy, fssj) select rowid, '登记', 'bench',"
                                   " rq || ' 09:00:00' from zp where rq = '%1'")
                        .arg(day)) &&
             run(q, QStringLiteral("insert into zpls (zpid, sj, sm, czy, fssj) select rowid, '打印', 'P', 'bench',"
                                   " rq || ' 09:01:00' from zp where rq = '%1'")
                        .arg(day)) &&
             run(q, QStringLiteral("insert into zpls (zpid, sj, sm, czy, fssj) select rowid, '作废', '写错', 'bench',"
                                   " rq || ' 10:00:00' from zp where rq = '%1' and rowid % 100 = 0")
                        .arg(day)) &&
             run(q, QStringLiteral("insert into zp (ph, hkfs, rq) values ('20000550', '转帐', '%1')").arg(day)) &&
             run(q, QStringLiteral(
                        "insert into zpyz (zpid, zhid, zpbid, ph, kb) select rowid, 1,"
                        " (select rowid from zpb where qs = '20000500'), ph, 1 from zp where ph = '20000550'")) &&
             run(q, QStringLiteral("insert into zpls (zpid, sj, sm, czy, fssj) select rowid, '遗失', '被盗', 'bench',"
                                   " '%1 11:00:00' from zp where ph = '20000550'")
                        .arg(day));
    });
    QSqlQuery q(QSqlDatabase::database(dm.connectionName()));
    return ok && run(q, QStringLiteral("analyze"));
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 7;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size())
        runs = std::max(1, args.at(at + 1).toInt());
    try {
        const QString folder = QDir::temp().filePath(QStringLiteral("quillmate-bench-dayend-v1"));
        QDir().mkpath(folder);
        QDir::setCurrent(folder);
        TD_M dm;
        if (!QFileInfo::exists(QStringLiteral("pjzp.pdp"))) {
            dm.ensureConnected();
            std::printf("generating %d cheques with their history, books and leaves ...\n", kOldCheques);
            QElapsedTimer t;
            t.start();
            if (!generate(dm))
                return 1;
            std::printf("generated in %lld s\n", static_cast<long long>(t.elapsed() / 1000));
        }
        dm.ensureConnected();
        SetToday(kBusyDay);

        std::vector<double> dayEnd;
        DayEnd day;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            day = ReadDayEnd(dm, kBusyDay);
            dayEnd.push_back(t.nsecsElapsed() / 1e6);
        }
        int books = 0;
        int skipped = 0;
        for (const DayEndAccount& a : day.accounts) {
            books += int(a.books.size());
            for (const DayEndBook& b : a.books)
                skipped += int(b.skipped.size());
        }
        std::printf("day-end of %s: %d cheques, %d paid, %d books shown, %d numbers skipped: median %.1f ms"
                    " (target 100 ms)\n",
                    qPrintable(kBusyDay.toString(Qt::ISODate)), day.chequeCount(), day.paidCount, books, skipped,
                    median(dayEnd));

        MonthChart chart(nullptr);
        chart.resize(395, 87);
        std::vector<double> overview;
        QList<MonthTotal> months;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            months = ReadMonthTotals(dm, Today());
            chart.showMonths(months);
            overview.push_back(t.nsecsElapsed() / 1e6);
        }
        qint64 paid = 0;
        for (const MonthTotal& m : months)
            paid += m.count;
        std::printf("twelve months' overview (read and shown): %lld cheques paid: median %.1f ms (target 50 ms)\n",
                    static_cast<long long>(paid), median(overview));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
