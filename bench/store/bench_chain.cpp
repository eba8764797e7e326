// The register's chain on a large register (the local file): the full check of 1,000,000 cheques
// with their history (each registered and printed, one in a hundred voided: 3,010,000 links), in
// process and as "quillmate --verify" run from a terminal, target 2 s; and the check at the next
// open after a busy day (500 cheques stored and printed through the program), target 20 ms. The
// register is generated once into a folder of the temporary folder and reused by later runs; its
// links are given their hashes by the program's own commit (which is timed too, for the record).
// Run by hand: bench_chain [--runs N]
#include "common/Error.h"
#include "store/ChainCheck.h"
#include "store/ChequeHistory.h"
#include "store/ChequeStore.h"
#include "store/DataModule.h"
#include "store/RegisterChain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Zt_typro;

namespace
{
constexpr int kCheques = 1000000;
constexpr int kDayCheques = 500;

bool run(QSqlQuery& q, const QString& sql)
{
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// The register, filled by the database itself in one transaction of the data module, whose
// commit gives every link its hash.
bool generate(TD_M& dm)
{
    bool ok = true;
    QElapsedTimer sealing;
    dm.transaction([&] {
        QSqlQuery q(QSqlDatabase::database(dm.connectionName()));
        ok = run(q, QStringLiteral(
                        "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < %1)"
                        " insert into zp (rowid, ph, skr, je, yt, nian, yue, ri, rq, hkfs)"
                        " select i + 1, printf('%08d', 10000000 + i), '收款单位' || (i % 500), (i % 9000 + 1) || '.00',"
                        " '货款', '2024', '3', '15', date('2020-01-01', '+' || (i / 300) || ' days'), '转帐' from n")
                        .arg(kCheques)) &&
             run(q, QStringLiteral("insert into zpls (zpid, sj, czy, fssj) select rowid, '登记', 'bench',"
                                   " rq || ' 09:00:00' from zp")) &&
             run(q, QStringLiteral("insert into zpls (zpid, sj, sm, czy, fssj) select rowid, '打印', 'P', 'bench',"
                                   " rq || ' 09:01:00' from zp")) &&
             run(q, QStringLiteral("insert into zpls (zpid, sj, sm, czy, fssj) select rowid, '作废', '写错', 'bench',"
                                   " rq || ' 10:00:00' from zp where rowid % 100 = 0"));
        sealing.start();
    });
    std::printf("links sealed at the commit of the generating transaction: %lld ms\n",
                static_cast<long long>(sealing.elapsed()));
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
    QCoreApplication app(argc, argv);
    int runs = 5;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size())
        runs = std::max(1, args.at(at + 1).toInt());
    try {
        const QString folder = QDir::temp().filePath(QStringLiteral("quillmate-bench-chain-v1"));
        QDir().mkpath(folder);
        QDir::setCurrent(folder);
        const QString saved = QDir(folder).filePath(QStringLiteral("register-1m.pdp"));
        {
            TD_M dm;
            if (!QFileInfo::exists(saved)) {
                QFile::remove(QStringLiteral("pjzp.pdp"));
                dm.ensureConnected();
                std::printf("generating %d cheques with their history ...\n", kCheques);
                if (!generate(dm))
                    return 1;
                dm.closeConnection();
                QFile::copy(QStringLiteral("pjzp.pdp"), saved);
            }
        }
        // Every run starts from the register as generated.
        QFile::remove(QStringLiteral("pjzp.pdp"));
        QFile::copy(saved, QStringLiteral("pjzp.pdp"));
        TD_M dm;
        dm.ensureConnected();
        const ChainPlace place = ChainPlaceOf(dm);

        std::vector<double> inProcess;
        ChainReport report;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            report = VerifyChainAt(place);
            inProcess.push_back(t.nsecsElapsed() / 1e6);
        }
        if (!report.whole()) {
            std::fprintf(stderr, "%s\n", qPrintable(report.text()));
            return 1;
        }
        std::printf("full check, in process: %lld links, median %.0f ms (target 2000 ms)\n",
                    static_cast<long long>(report.recorded), median(inProcess));

        const QString program =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../quillmate"));
        if (QFileInfo::exists(program)) {
            std::vector<double> command;
            for (int i = 0; i < std::min(runs, 3); ++i) {
                QProcess p;
                QElapsedTimer t;
                t.start();
                p.start(program, {QStringLiteral("--verify"), QStringLiteral("--data"), folder});
                p.waitForFinished(120000);
                command.push_back(t.nsecsElapsed() / 1e6);
                if (p.exitCode() != 0) {
                    std::fprintf(stderr, "quillmate --verify: %s\n", p.readAllStandardOutput().constData());
                    return 1;
                }
            }
            std::printf("quillmate --verify --data (the whole process): median %.0f ms (target 2000 ms)\n",
                        median(command));
        }

        // A busy day: this computer remembers the head (whatever an earlier run left), the day's
        // cheques are stored and printed through the program, and the next open checks what was
        // added.
        RememberLink(place, ReadChainHead(QSqlDatabase::database(dm.connectionName())));
        for (int i = 0; i < kDayCheques; ++i) {
            ChequeValues c;
            c.ph = QStringLiteral("D%1").arg(i, 6, 10, QLatin1Char('0'));
            c.skr = QStringLiteral("当天单位%1").arg(i % 40);
            c.je = QStringLiteral("%1.00").arg(100 + i);
            c.yt = QStringLiteral("货款");
            c.rq = QDate(2026, 12, 11);
            c.nian = QStringLiteral("2026");
            c.yue = QStringLiteral("12");
            c.ri = QStringLiteral("11");
            c.hkfs = QStringLiteral("转帐");
            const qint64 id = StoreCheque(dm, c, kAnyNumberUses);
            AddChequeEvent(dm, id, ChequeEvent::Printed, QStringLiteral("打印机"));
        }
        std::vector<double> atOpen;
        RememberedLink before = ReadRememberedLink(place);
        for (int i = 0; i < runs; ++i) {
            RememberLink(place, before.head);
            QElapsedTimer t;
            t.start();
            const ChainReport day = CheckChainAtOpen(dm);
            atOpen.push_back(t.nsecsElapsed() / 1e6);
            if (!day.whole() || day.checked != 3 * kDayCheques) {
                std::fprintf(stderr, "check at open: %s (%lld links)\n", qPrintable(day.text()),
                             static_cast<long long>(day.checked));
                return 1;
            }
        }
        std::printf("check at open after a day of %d cheques (%d links): median %.1f ms (target 20 ms)\n", kDayCheques,
                    3 * kDayCheques, median(atOpen));
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
