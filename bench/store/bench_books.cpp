// The cheque books of a large register (the local file): the next blank leaf proposed to the
// cheque screen, and the counts of a book (used, voided, blanks, gaps), on a register of 1,000,000
// cheques written on 2,000 books of 500 leaves (two accounts, transfer and cash books), each cheque
// registered and printed, one in a hundred voided. Target: each within 5 ms. For comparison the
// counts of every book (the whole book list) and the leaf list of one book are timed too. The
// register is generated once into a folder of the temporary folder and reused by later runs.
// Run by hand: bench_books [--runs N]
#include "common/Error.h"
#include "store/ChequeBooks.h"
#include "store/DataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Zt_typro;

namespace
{
constexpr int kBooks = 2000;
constexpr int kLeaves = 500;
constexpr int kCheques = kBooks * kLeaves - kLeaves / 2; // the last book half used
constexpr qint64 kFirstNumber = 10000000;

bool run(QSqlQuery& q, const QString& sql)
{
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// The register, filled in one transaction by the database itself.
bool generate(TD_M& dm)
{
    AddBankAccount(dm, {0, QStringLiteral("基本户"), QStringLiteral("工商银行"), QStringLiteral("1001"), true});
    AddBankAccount(dm, {0, QStringLiteral("一般户"), QStringLiteral("农业银行"), QStringLiteral("2002"), false});
    QSqlDatabase db = QSqlDatabase::database(dm.connectionName());
    QSqlQuery q(db);
    const QString books =
        QStringLiteral("with recursive b(i) as (select 0 union all select i + 1 from b where i + 1 < %1)"
                       " insert into zpb (rowid, zhid, hkfs, qs, zz, gmrq, czy, fssj)"
                       " select i + 1, 1 + i % 2, case when (i / 2) % 4 = 3 then '现金' else '转帐' end,"
                       " printf('%08d', %2 + i * %3), printf('%08d', %2 + i * %3 + %3 - 1), '2020-01-01', 'bench', ''"
                       " from b")
            .arg(kBooks)
            .arg(kFirstNumber)
            .arg(kLeaves);
    const QString cheques =
        QStringLiteral(
            "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < %1)"
            " insert into zp (rowid, ph, skr, je, yt, rq, hkfs)"
            " select i + 1, printf('%08d', %2 + i), '收款单位' || (i % 500), (i % 9000 + 1) || '.00', '货款',"
            " date('2020-01-01', '+' || (i / 300) || ' days'),"
            " case when (i / %3 / 2) % 4 = 3 then '现金' else '转帐' end from n")
            .arg(kCheques)
            .arg(kFirstNumber)
            .arg(kLeaves);
    return db.transaction() && run(q, books) && run(q, cheques) &&
           run(q, QStringLiteral("insert into zpyz (zpid, zhid, zpbid, ph)"
                                 " select rowid, 1 + ((rowid - 1) / %1) % 2, 1 + (rowid - 1) / %1, ph from zp")
                      .arg(kLeaves)) &&
           run(q,
               QStringLiteral("insert into zpls (zpid, sj, czy, fssj) select rowid, '登记', 'bench', rq || ' 09:00:00'"
                              " from zp")) &&
           run(q, QStringLiteral("insert into zpls (zpid, sj, sm, czy, fssj) select rowid, '打印', 'P', 'bench',"
                                 " rq || ' 09:01:00' from zp")) &&
           run(q, QStringLiteral("insert into zpls (zpid, sj, sm, czy, fssj) select rowid, '作废', '写错', 'bench',"
                                 " rq || ' 10:00:00' from zp where rowid % 100 = 0")) &&
           db.commit() && run(q, QStringLiteral("analyze"));
}

struct Timing
{
    double median;
    double p95;
};

Timing timeIt(int runs, const std::function<void()>& body)
{
    std::vector<double> ms;
    body(); // warm
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

void report(const char* what, const Timing& t, double target)
{
    std::printf("%-52s median %8.3f ms  p95 %8.3f ms%s\n", what, t.median, t.p95,
                target > 0 ? qPrintable(QStringLiteral("  (target %1 ms: %2)")
                                            .arg(target)
                                            .arg(t.p95 <= target ? QStringLiteral("met") : QStringLiteral("MISSED")))
                           : "");
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 200;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size())
        runs = std::max(1, args.at(at + 1).toInt());
    const QString folder = QDir::temp().filePath(QStringLiteral("quillmate-bench-books-v2"));
    QDir().mkpath(folder);
    QDir::setCurrent(folder);
    try {
        TD_M dm;
        if (ChequeBooks(dm).isEmpty()) {
            std::printf("generating %d cheques on %d books in %s ...\n", kCheques, kBooks, qPrintable(folder));
            QElapsedTimer t;
            t.start();
            if (!generate(dm))
                return 1;
            std::printf("generated in %.1f s\n", double(t.elapsed()) / 1000);
        }
        const QList<ChequeBook> books = ChequeBooks(dm);
        std::printf("register: %d books, %d cheques\n", int(books.size()), kCheques);
        // The open book: the last, of the second account (transfer).
        const ChequeBook open = books.last();
        ProposedLeaf proposed;
        report("next blank leaf (account of 1,000 books)",
               timeIt(runs, [&] { proposed = NextBlankLeaf(dm, open.zhid, open.kind); }), 5);
        std::printf("  proposed %s\n", qPrintable(proposed.number));
        BookCounts counts;
        report("counts of the open book", timeIt(runs, [&] { counts = CountBook(dm, open); }), 5);
        report("counts of a full book (500 leaves used)", timeIt(runs, [&] { counts = CountBook(dm, books.first()); }),
               5);
        std::printf("  used %d voided %d blanks %d gaps %d\n", counts.used, counts.voided, counts.blanks, counts.gaps);
        report("proposal and counts together",
               timeIt(runs,
                      [&] {
                          proposed = NextBlankLeaf(dm, open.zhid, open.kind);
                          counts = CountBook(dm, open);
                      }),
               5);
        report("leaf list of a full book (500 leaves)",
               timeIt(std::max(1, runs / 10), [&] { (void)BookLeaves(dm, books.first()); }), 0);
        report("counts of every book (2,000)",
               timeIt(std::max(1, runs / 50),
                      [&] {
                          for (const ChequeBook& b : ChequeBooks(dm))
                              (void)CountBook(dm, b);
                      }),
               0);
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
