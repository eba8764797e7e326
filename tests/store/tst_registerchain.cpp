// The register's chain on both stores: a register the program wrote checks whole, and a change
// made with plain SQL outside the program (its triggers dropped first where they stand in the
// way) is found and named: the number, the event, what differs. Changes below a head this
// computer remembered, and a chain written anew or cut back, are found at the next open.
#include "common/Error.h"
#include "store/Backup.h"
#include "store/ChainCheck.h"
#include "store/ChequeBooks.h"
#include "store/ChequeHistory.h"
#include "store/ChequeStore.h"
#include "store/DataModule.h"
#include "store/RegisterChain.h"
#include "store/Restore.h"
#include "store/Schema.h"
#include "store/SharedStore.h"
#include "store/Tables.h"
#include "tests/support/SharedRegister.h"
#include "tests/support/StoreHelpers.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>

using namespace Zt_typro;

namespace
{
const QDate kDay(2026, 12, 10);

ChequeValues chequeValues(const QString& ph, const QString& payee, const QString& amount)
{
    ChequeValues c;
    c.ph = ph;
    c.skr = payee;
    c.je = amount;
    c.yt = QStringLiteral("货款");
    c.nian = QString::number(kDay.year());
    c.yue = QString::number(kDay.month());
    c.ri = QString::number(kDay.day());
    c.rq = kDay;
    c.hkfs = QStringLiteral("转帐");
    return c;
}

// One register of either kind, fresh, with the data module signed in to it.
struct Store
{
    explicit Store(const QString& kind)
    {
        if (kind == QLatin1String("server")) {
            shared = std::make_unique<SharedRegisterFixture>();
            if (shared->error().isEmpty())
                dm.useSharedServer(shared->connection(), shared->admin(),
                                   SharedRegisterFixture::password(shared->admin()));
        }
        if (error().isEmpty())
            dm.ensureConnected();
    }
    QString error() const { return shared ? shared->error() : QString(); }
    bool isServer() const { return shared != nullptr; }
    QSqlDatabase db() { return QSqlDatabase::database(dm.connectionName(), false); }

    qint64 cheque(const QString& ph, const QString& payee, const QString& amount)
    {
        return cheque(chequeValues(ph, payee, amount));
    }
    qint64 cheque(const ChequeValues& c) { return StoreCheque(dm, c, kAnyNumberUses); }

    // Three cheques printed, the third voided, a book bought with a blank leaf voided, and the
    // first cheque printed again last of all.
    void fill()
    {
        const qint64 a = cheque(QStringLiteral("0001"), QStringLiteral("甲公司"), QStringLiteral("100.00"));
        const qint64 b = cheque(QStringLiteral("0002"), QStringLiteral("乙公司"), QStringLiteral("200.00"));
        const qint64 c = cheque(QStringLiteral("0003"), QStringLiteral("丙公司"), QStringLiteral("300.00"));
        for (qint64 id : {a, b, c})
            AddChequeEvent(dm, id, ChequeEvent::Printed, QStringLiteral("打印机"));
        AddChequeEvent(dm, c, ChequeEvent::Voided, QStringLiteral("填错"));
        const qint64 zhid = AddBankAccount(
            dm, {0, QStringLiteral("基本户"), QStringLiteral("工行"), QStringLiteral("123"), true});
        const qint64 book = BuyChequeBook(dm, zhid, QStringLiteral("转帐"), QStringLiteral("1001"),
                                          QStringLiteral("1025"), kDay);
        VoidBlankLeaf(dm, StoredBook(dm, book), QStringLiteral("1009"), false, QStringLiteral("损坏"));
        AddChequeEvent(dm, a, ChequeEvent::Reprinted, QStringLiteral("打印机"));
    }

    // Runs statements outside the program: on the file through a connection of its own, on the
    // server as the register's owner.
    void outside(const QStringList& fileSql, const QStringList& serverSql)
    {
        if (!shared) {
            dm.closeConnection();
            const QString name = QUuid::createUuid().toString();
            {
                QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                raw.setDatabaseName(QDir::current().absoluteFilePath(QStringLiteral("pjzp.pdp")));
                QVERIFY(raw.open());
                QSqlQuery q(raw);
                for (const QString& sql : fileSql)
                    QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
                raw.close();
            }
            QSqlDatabase::removeDatabase(name);
            dm.ensureConnected();
            return;
        }
        ServerConnection owner(shared->ownerConnection());
        QSqlQuery q(owner.database());
        for (const QString& sql : serverSql)
            QVERIFY2(q.exec(sql), qPrintable(sql + QStringLiteral(": ") + q.lastError().text()));
    }
    void outside(const QStringList& sql) { outside(sql, sql); }

    // Every link given its hash again from the records as they are now.
    void recomputeChain()
    {
        if (!shared) {
            dm.closeConnection();
            const QString name = QUuid::createUuid().toString();
            {
                QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                raw.setDatabaseName(QDir::current().absoluteFilePath(QStringLiteral("pjzp.pdp")));
                QVERIFY(raw.open());
                RecomputeChain(raw, Dialect::File);
                raw.close();
            }
            QSqlDatabase::removeDatabase(name);
            dm.ensureConnected();
            return;
        }
        ServerConnection owner(shared->ownerConnection());
        RecomputeChain(owner.database(), Dialect::Server);
    }

    ChainReport full() { return VerifyChain(db(), dm.dialect()); }

    TempWorkDir work;
    std::unique_ptr<SharedRegisterFixture> shared;
    TD_M dm;
};

// A cheque's row key by its number.
QString chequeKey(const char* ph)
{
    return QStringLiteral("(SELECT rowid FROM zp WHERE ph = '%1')").arg(QLatin1String(ph));
}

const QStringList kStores = {QStringLiteral("file"), QStringLiteral("server")};
} // namespace

class TestRegisterChain : public QObject
{
    Q_OBJECT

private slots:
    void documentedExample_data();
    void documentedExample();
    void untouchedRegisterIsWhole_data();
    void untouchedRegisterIsWhole();
    void changeOutsideTheProgramIsNamed_data();
    void changeOutsideTheProgramIsNamed();
    void largeFileIsCheckedWholeAndAChangeDeepInIsNamed();
    void rewrittenOrCutBackRegisterIsCaughtByTheRememberedHead_data();
    void rewrittenOrCutBackRegisterIsCaughtByTheRememberedHead();
    void linksAreWrittenOnlyByTheServer();
    void movedOntoTheServerWithTheSameHead();
    void olderFileIsCoveredByItsFirstLink();
    void backupIsCheckedBeforeItIsRestored();
    void verifyCommand();
};

void TestRegisterChain::documentedExample_data()
{
    QTest::addColumn<QString>("store");
    for (const QString& s : kStores)
        QTest::newRow(qPrintable(s)) << s;
}

// The worked example of docs/ARCHITECTURE.md: the first cheque of a new register hashes alike in
// both stores, to the hash the map gives.
void TestRegisterChain::documentedExample()
{
    QFETCH(QString, store);
    Store s(store);
    if (!s.error().isEmpty())
        QFAIL(qPrintable(s.error()));
    ChequeValues c = chequeValues(QStringLiteral("00012301"), QStringLiteral("甲公司"), QStringLiteral("1234.50"));
    c.rq = QDate(2026, 12, 11);
    c.ri = QStringLiteral("11");
    s.cheque(c);
    QSqlQuery q(s.db());
    QVERIFY(q.exec(QStringLiteral("SELECT lx, hx FROM jyl WHERE xh = 1")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("zp"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("cd7979f90a5e17ae1385dfd615ef8f32a834cd176bf6db5a6512295381def2d1"));
    QByteArray expected(32, '\0');
    expected += QStringLiteral(
                    "1:1,1:1,2:zp,1:1,8:00012301,~8:00012301,9:甲公司,7:1234.50,6:货款,4:2026,2:12,2:11,0:,6:转帐,"
                    "10:2026-12-11,")
                    .toUtf8();
    QCOMPARE(QString::fromLatin1(Sha256(expected).toHex()), q.value(1).toString());
}

void TestRegisterChain::untouchedRegisterIsWhole_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<int>("cheques");
    for (const QString& s : kStores)
        for (int n : {0, 1, 120})
            QTest::addRow("%s, %d cheques", qPrintable(s), n) << s << n;
}

void TestRegisterChain::untouchedRegisterIsWhole()
{
    QFETCH(QString, store);
    QFETCH(int, cheques);
    Store s(store);
    if (!s.error().isEmpty())
        QFAIL(qPrintable(s.error()));
    for (int i = 0; i < cheques; ++i) {
        const qint64 id = s.cheque(QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                                   QStringLiteral("收款单位%1").arg(i % 7),
                                   QStringLiteral("%1.%2").arg(i + 1).arg(i % 100, 2, 10, QLatin1Char('0')));
        AddChequeEvent(s.dm, id, ChequeEvent::Printed, QStringLiteral("打印机"));
        if (i % 10 == 3)
            AddChequeEvent(s.dm, id, ChequeEvent::Voided, QStringLiteral("第%1张作废").arg(i));
    }
    const ChainReport report = s.full();
    QVERIFY2(report.whole(), qPrintable(report.text()));
    const qint64 links = cheques * 3 + cheques / 10 + (cheques % 10 > 3 ? 1 : 0);
    QCOMPARE(report.recorded, links);
    QCOMPARE(report.checked, links);
    QCOMPARE(report.head.seq, links);
    QCOMPARE(report.head.isEmpty(), cheques == 0);

    // The check at open: the first time the whole register, then only what was added since.
    const ChainReport first = CheckChainAtOpen(s.dm);
    QVERIFY2(first.whole(), qPrintable(first.text()));
    s.fill();
    const ChainReport since = CheckChainAtOpen(s.dm);
    QVERIFY2(since.whole(), qPrintable(since.text()));
    QCOMPARE(since.checked, since.head.seq - links);
    QVERIFY(since.checked >= 10);
    const ChainReport again = s.full();
    QVERIFY2(again.whole(), qPrintable(again.text()));
    QCOMPARE(again.head.hash, since.head.hash);
}

void TestRegisterChain::changeOutsideTheProgramIsNamed_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QStringList>("fileSql");
    QTest::addColumn<QStringList>("serverSql");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("onLink");

    struct Tamper
    {
        const char* name;
        QStringList fileSql;
        QStringList serverSql;
        ChainFault fault;
        const char* number;
        const char* event;
        bool onLink;
    };
    const QStringList swap = {
        QStringLiteral("UPDATE zp SET ph = CASE ph WHEN '0001' THEN '0002' ELSE '0001' END,"
                       " skr = CASE skr WHEN '甲公司' THEN '乙公司' ELSE '甲公司' END,"
                       " je = CASE je WHEN '100.00' THEN '200.00' ELSE '100.00' END WHERE ph IN ('0001', '0002')")};
    const QString insert = QStringLiteral(
        "INSERT INTO zp (ph, skr, je, yt, nian, yue, ri, hkfs, rq) VALUES"
        " ('0004', '丁公司', '50000.00', '货款', '2026', '12', '10', '转帐', '2026-12-10')");
    const Tamper tampers[] = {
        {"an amount changed",
         {QStringLiteral("UPDATE zp SET je = '900.00' WHERE ph = '0002'")},
         {QStringLiteral("UPDATE zp SET je = '900.00' WHERE ph = '0002'")},
         ChainFault::Changed,
         "0002",
         "支票",
         true},
        {"a payee changed",
         {QStringLiteral("UPDATE zp SET skr = '丁公司' WHERE ph = '0001'")},
         {QStringLiteral("UPDATE zp SET skr = '丁公司' WHERE ph = '0001'")},
         ChainFault::Changed,
         "0001",
         "支票",
         true},
        {"a number changed",
         {QStringLiteral("UPDATE zp SET ph = '0007' WHERE ph = '0002'")},
         {QStringLiteral("UPDATE zp SET ph = '0007' WHERE ph = '0002'")},
         ChainFault::Changed,
         "0002",
         "支票",
         true},
        {"an event deleted",
         {QStringLiteral("DROP TRIGGER zpls_never_removed"),
          QStringLiteral("DELETE FROM zpls WHERE sj = '打印' AND zpid = %1").arg(chequeKey("0002"))},
         {QStringLiteral("DELETE FROM zpls WHERE sj = '打印' AND zpid = %1").arg(chequeKey("0002"))},
         ChainFault::Missing,
         "0002",
         "打印",
         true},
        {"a void deleted",
         {QStringLiteral("DROP TRIGGER zpls_never_removed"),
          QStringLiteral("DELETE FROM zpls WHERE sj = '作废' AND zpid = %1").arg(chequeKey("0003"))},
         {QStringLiteral("DELETE FROM zpls WHERE sj = '作废' AND zpid = %1").arg(chequeKey("0003"))},
         ChainFault::Missing,
         "0003",
         "作废",
         true},
        {"a void's reason changed",
         {QStringLiteral("DROP TRIGGER zpls_only_added"),
          QStringLiteral("UPDATE zpls SET sm = '客户要求' WHERE sj = '作废' AND zpid = %1").arg(chequeKey("0003"))},
         {QStringLiteral("UPDATE zpls SET sm = '客户要求' WHERE sj = '作废' AND zpid = %1").arg(chequeKey("0003"))},
         ChainFault::Changed,
         "0003",
         "作废",
         true},
        {"a cheque inserted",
         {QStringLiteral("DROP TRIGGER zp_chained"), insert},
         {QStringLiteral("SET session_replication_role = replica"), insert},
         ChainFault::Inserted,
         "0004",
         "支票",
         false},
        {"two cheques swapped", swap, swap, ChainFault::OutOfOrder, "0001", "支票", true},
        {"a book's range changed",
         {QStringLiteral("DROP TRIGGER zpb_only_added"), QStringLiteral("UPDATE zpb SET zz = '1050'")},
         {QStringLiteral("UPDATE zpb SET zz = '1050'")},
         ChainFault::Changed,
         "1001",
         "购入转帐支票簿",
         true},
        {"the last link deleted",
         {QStringLiteral("DROP TRIGGER jyl_never_removed"),
          QStringLiteral("DELETE FROM jyl WHERE xh = (SELECT max(xh) FROM jyl)")},
         {QStringLiteral("DELETE FROM jyl WHERE xh = (SELECT max(xh) FROM jyl)")},
         ChainFault::Inserted,
         "0001",
         "重打",
         false},
        {"a link in the middle deleted",
         {QStringLiteral("DROP TRIGGER jyl_never_removed"), QStringLiteral("DELETE FROM jyl WHERE xh = 5")},
         {QStringLiteral("DELETE FROM jyl WHERE xh = 5")},
         ChainFault::LinkMissing,
         "",
         "",
         true},
    };
    for (const QString& s : kStores)
        for (const Tamper& t : tampers)
            QTest::addRow("%s, %s", qPrintable(s), t.name)
                << s << t.fileSql << t.serverSql << int(t.fault) << QString::fromUtf8(t.number)
                << QString::fromUtf8(t.event) << t.onLink;
}

void TestRegisterChain::changeOutsideTheProgramIsNamed()
{
    QFETCH(QString, store);
    QFETCH(QStringList, fileSql);
    QFETCH(QStringList, serverSql);
    QFETCH(int, fault);
    QFETCH(QString, number);
    QFETCH(QString, event);
    QFETCH(bool, onLink);
    Store s(store);
    if (!s.error().isEmpty())
        QFAIL(qPrintable(s.error()));
    s.fill();
    const ChainReport before = s.full();
    QVERIFY2(before.whole(), qPrintable(before.text()));

    s.outside(fileSql, serverSql);
    const ChainReport after = s.full();
    QVERIFY2(!after.whole(), "the change was not found");
    const ChainProblem& p = *after.problem;
    QCOMPARE(int(p.fault), fault);
    QCOMPARE(p.seq > 0, onLink);
    if (!number.isEmpty()) {
        QCOMPARE(p.number, number);
        QCOMPARE(p.event, event);
    }
    // The links before the first fault count as checked; the report says how many of all.
    QCOMPARE(after.checked, p.seq > 0 ? p.seq - 1 : after.recorded);
    QVERIFY(after.text().contains(QStringLiteral("登记簿校验未通过")));
    if (!number.isEmpty())
        QVERIFY2(after.text().contains(QStringLiteral("票号 %1").arg(number)), qPrintable(after.text()));
}

// A file large enough that its links, cheques and events are read in many parts on several
// threads: found whole with every link counted, still whole when its links were stored in another
// order (rewritten by a tool), and a change to an event deep inside is named.
void TestRegisterChain::largeFileIsCheckedWholeAndAChangeDeepInIsNamed()
{
    Store s(QStringLiteral("file"));
    constexpr int kCheques = 5000;
    s.dm.transaction([&] {
        QSqlQuery q(s.db());
        QVERIFY2(
            q.exec(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                    " INSERT INTO zp (ph, skr, je, yt, nian, yue, ri, rq, hkfs)"
                    " SELECT printf('%08d', i), '收款单位' || (i % 37), (i % 900 + 1) || '.00', '货款', '2026', '12',"
                    " '10', '2026-12-10', '转帐' FROM n")
                    .arg(kCheques)),
            qPrintable(q.lastError().text()));
        for (const char* event : {"登记", "打印"})
            QVERIFY2(q.exec(QStringLiteral("INSERT INTO zpls (zpid, sj, czy, fssj) SELECT rowid, '%1', '出纳',"
                                           " '2026-12-10 09:00:00' FROM zp ORDER BY rowid")
                                .arg(QString::fromUtf8(event))),
                     qPrintable(q.lastError().text()));
    });
    const ChainReport whole = s.full();
    QVERIFY2(whole.whole(), qPrintable(whole.text()));
    QCOMPARE(whole.checked, 3 * kCheques);
    QCOMPARE(whole.recorded, 3 * kCheques);

    s.outside({QStringLiteral("DROP TRIGGER jyl_never_removed"),
               QStringLiteral("CREATE TABLE kept AS SELECT xh, bb, lx, jl, ph, sm, hx FROM jyl"),
               QStringLiteral("DELETE FROM jyl"),
               QStringLiteral("INSERT INTO jyl (xh, bb, lx, jl, ph, sm, hx) SELECT * FROM kept ORDER BY xh DESC"),
               QStringLiteral("DROP TABLE kept")});
    const ChainReport moved = s.full();
    QVERIFY2(moved.whole(), qPrintable(moved.text()));
    QCOMPARE(moved.checked, 3 * kCheques);
    QCOMPARE(moved.head.hash, whole.head.hash);

    s.outside(
        {QStringLiteral("DROP TRIGGER zpls_only_added"),
         QStringLiteral(
             "UPDATE zpls SET czy = '会计' WHERE sj = '打印' AND zpid = (SELECT rowid FROM zp WHERE ph = '00004321')")});
    const ChainReport changed = s.full();
    QVERIFY2(!changed.whole(), "the change was not found");
    QCOMPARE(int(changed.problem->fault), int(ChainFault::Changed));
    QCOMPARE(changed.problem->number, QStringLiteral("00004321"));
    QCOMPARE(changed.problem->event, QStringLiteral("打印"));
    QCOMPARE(changed.checked, changed.problem->seq - 1);
}

void TestRegisterChain::rewrittenOrCutBackRegisterIsCaughtByTheRememberedHead_data()
{
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("how");
    for (const QString& s : kStores)
        for (const char* how : {"recomputed", "older"})
            QTest::addRow("%s, %s", qPrintable(s), how) << s << QString::fromLatin1(how);
}

void TestRegisterChain::rewrittenOrCutBackRegisterIsCaughtByTheRememberedHead()
{
    QFETCH(QString, store);
    QFETCH(QString, how);
    Store s(store);
    if (!s.error().isEmpty())
        QFAIL(qPrintable(s.error()));
    s.fill();
    const ChainReport seen = CheckChainAtOpen(s.dm);
    QVERIFY2(seen.whole(), qPrintable(seen.text()));
    RememberedLink remembered;
    if (how == QLatin1String("recomputed")) {
        // A payment changed, then the whole chain computed again to agree with it: whole in
        // itself, but no longer the chain this computer saw.
        s.outside({QStringLiteral("UPDATE zp SET je = '150.00' WHERE ph = '0001'")});
        s.recomputeChain();
        const ChainReport rewritten = s.full();
        QVERIFY2(rewritten.whole(), qPrintable(rewritten.text()));
        const ChainReport atOpen = CheckChainAtOpen(s.dm, &remembered);
        QVERIFY(!atOpen.whole());
        QCOMPARE(atOpen.problem->fault, ChainFault::HeadDiffers);
        QCOMPARE(atOpen.problem->seq, seen.head.seq);
    } else {
        // What an older backup restored looks like: the chain as it stood two records ago.
        s.outside({QStringLiteral("DROP TRIGGER jyl_never_removed"), QStringLiteral("DROP TRIGGER zpls_never_removed"),
                   QStringLiteral("DELETE FROM zpls WHERE sj = '重打'"),
                   QStringLiteral("DELETE FROM jyl WHERE xh = (SELECT max(xh) FROM jyl)")},
                  {QStringLiteral("DELETE FROM zpls WHERE sj = '重打'"),
                   QStringLiteral("DELETE FROM jyl WHERE xh = (SELECT max(xh) FROM jyl)")});
        const ChainReport older = s.full();
        QVERIFY2(older.whole(), qPrintable(older.text()));
        const ChainReport atOpen = CheckChainAtOpen(s.dm, &remembered);
        QVERIFY(!atOpen.whole());
        QCOMPARE(atOpen.problem->fault, ChainFault::HeadGone);
        QVERIFY(atOpen.problem->text().contains(QStringLiteral("第 %1 条链接").arg(seen.head.seq)));
    }
    QCOMPARE(remembered.head.seq, seen.head.seq);
    QCOMPARE(remembered.head.hash, seen.head.hash);
    QVERIFY(!remembered.seenAt.isEmpty());
    // Not taken for the register this computer knows: the next open says it again.
    QVERIFY(!CheckChainAtOpen(s.dm).whole());
}

void TestRegisterChain::linksAreWrittenOnlyByTheServer()
{
    Store s(QStringLiteral("server"));
    if (!s.error().isEmpty())
        QFAIL(qPrintable(s.error()));
    s.fill();
    // An administrator signed in (the data module's connection) may read the chain, not write it.
    QSqlQuery q(s.db());
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM jyl")) && q.next());
    QVERIFY(q.value(0).toLongLong() > 0);
    for (const QString& sql :
         {QStringLiteral("INSERT INTO jyl (xh, bb, lx, jl, hx) VALUES (999, 1, 'zp', 1, repeat('0', 64))"),
          QStringLiteral("UPDATE jyl SET hx = repeat('0', 64) WHERE xh = 1"), QStringLiteral("DELETE FROM jyl"),
          QStringLiteral("SELECT quillmate_add_link('zp', 1, '0001', NULL, '\\x00'::bytea)")}) {
        QSqlQuery w(s.db());
        QVERIFY2(!w.exec(sql), qPrintable(sql));
        QCOMPARE(w.lastError().nativeErrorCode(), QStringLiteral("42501"));
    }
    const ChainReport report = s.full();
    QVERIFY2(report.whole(), qPrintable(report.text()));
}

void TestRegisterChain::movedOntoTheServerWithTheSameHead()
{
    Store file(QStringLiteral("file"));
    file.fill();
    const ChainReport inFile = file.full();
    QVERIFY2(inFile.whole(), qPrintable(inFile.text()));

    SharedRegisterFixture server;
    if (!server.error().isEmpty())
        QFAIL(qPrintable(server.error()));
    MigrateToShared(file.db(), server.ownerConnection(), [](const QString&) {});
    TD_M onServer;
    onServer.useSharedServer(server.connection(), server.admin(), SharedRegisterFixture::password(server.admin()));
    onServer.ensureConnected();
    const ChainReport moved = VerifyChain(QSqlDatabase::database(onServer.connectionName(), false), Dialect::Server);
    QVERIFY2(moved.whole(), qPrintable(moved.text()));
    QCOMPARE(moved.recorded, inFile.recorded);
    QCOMPARE(moved.head.seq, inFile.head.seq);
    QCOMPARE(moved.head.hash, inFile.head.hash);

    // The server goes on from the file's head with links of its own making.
    const qint64 id = StoreCheque(
        onServer, chequeValues(QStringLiteral("0005"), QStringLiteral("戊公司"), QStringLiteral("5.00")),
        kAnyNumberUses);
    AddChequeEvent(onServer, id, ChequeEvent::Printed, QStringLiteral("打印机"));
    const ChainReport after = VerifyChain(QSqlDatabase::database(onServer.connectionName(), false), Dialect::Server);
    QVERIFY2(after.whole(), qPrintable(after.text()));
    QCOMPARE(after.head.seq, inFile.head.seq + 3);

    // A file whose past was changed is not carried onto a server.
    file.outside({QStringLiteral("UPDATE zp SET je = '1.00' WHERE ph = '0002'")});
    SharedRegisterFixture other;
    if (!other.error().isEmpty())
        QFAIL(qPrintable(other.error()));
    try {
        MigrateToShared(file.db(), other.ownerConnection(), [](const QString&) {});
        QFAIL("a register with a broken chain was moved in");
    } catch (const AppError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("票号 0002")), qPrintable(e.message()));
    }
    QCOMPARE(other.ownerValue(QStringLiteral("SELECT count(*) FROM zp")).toLongLong(), 0);
}

void TestRegisterChain::olderFileIsCoveredByItsFirstLink()
{
    TempWorkDir work;
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("pjzp.pdp"));
    {
        // A file of version 3, written before the chain.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v3"));
        raw.setDatabaseName(path);
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        for (const QString& sql : SchemaStatements(3))
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 3")));
        for (int i = 1; i <= 5; ++i) {
            QVERIFY(q.exec(
                QStringLiteral(
                    "INSERT INTO zp (ph, skr, je, rq, hkfs) VALUES ('%1', '旧单位', '%2.00', '2026-01-0%1', '转帐')")
                    .arg(i)
                    .arg(i * 10)));
            QVERIFY(
                q.exec(QStringLiteral(
                           "INSERT INTO zpls (zpid, sj, czy, fssj) VALUES (%1, '登记', '张三', '2026-01-0%1 09:00:00')")
                           .arg(i)));
        }
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v3"));

    TD_M dm;
    dm.ensureConnected();
    QSqlDatabase db = QSqlDatabase::database(dm.connectionName(), false);
    ChainReport report = VerifyChain(db, Dialect::File);
    QVERIFY2(report.whole(), qPrintable(report.text()));
    QCOMPARE(report.recorded, qint64(1));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT lx, sm FROM jyl WHERE xh = 1")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("qs"));
    QVERIFY2(q.value(1).toString().startsWith(QStringLiteral("zp 5 5 ")), qPrintable(q.value(1).toString()));
    q.finish();
    StoreCheque(dm, chequeValues(QStringLiteral("6"), QStringLiteral("新单位"), QStringLiteral("60.00")),
                kAnyNumberUses);
    report = VerifyChain(db, Dialect::File);
    QVERIFY2(report.whole(), qPrintable(report.text()));
    QCOMPARE(report.recorded, qint64(3));

    // An old row changed or an old event removed is found by the first link.
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE zp SET je = '99.00' WHERE ph = '3'")));
    report = VerifyChain(db, Dialect::File);
    QVERIFY(!report.whole());
    QCOMPARE(report.problem->seq, qint64(1));
    QCOMPARE(report.problem->fault, ChainFault::Changed);
    QVERIFY2(report.problem->detail.contains(QStringLiteral("支票 5 条")), qPrintable(report.problem->detail));
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE zp SET je = '30.00' WHERE ph = '3'")));
    QVERIFY(VerifyChain(db, Dialect::File).whole());
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TRIGGER zpls_never_removed")));
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("DELETE FROM zpls WHERE zpid = 2")));
    report = VerifyChain(db, Dialect::File);
    QVERIFY(!report.whole());
    QCOMPARE(report.problem->fault, ChainFault::Missing);
    QVERIFY2(report.problem->detail.contains(QStringLiteral("支票记录 5 条，现在是 4 条")),
             qPrintable(report.problem->detail));
}

void TestRegisterChain::backupIsCheckedBeforeItIsRestored()
{
    Store s(QStringLiteral("file"));
    s.fill();
    const QString good = s.work.filePath(QStringLiteral("好备份.pdp"));
    const QString bad = s.work.filePath(QStringLiteral("坏备份.pdp"));
    BackupDatabaseApart(s.dm.databasePath(), good);
    QVERIFY(QFile::copy(good, bad));
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bad"));
        raw.setDatabaseName(bad);
        QVERIFY(raw.open());
        QVERIFY(QSqlQuery(raw).exec(QStringLiteral("DROP TRIGGER zpls_never_removed")));
        QVERIFY(QSqlQuery(raw).exec(QStringLiteral("DELETE FROM zpls WHERE sj = '作废'")));
        raw.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bad"));

    try {
        PrepareRestore(s.dm.databasePath(), bad);
        QFAIL("a backup whose chain breaks was prepared for a restore");
    } catch (const AppError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("校验链")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("票号 0003，事件 作废")), qPrintable(e.message()));
    }
    const auto prepared = PrepareRestore(s.dm.databasePath(), good);
    QVERIFY(prepared);
    QCOMPARE(prepared->chainHead.hash, s.full().head.hash);
}

void TestRegisterChain::verifyCommand()
{
    Store s(QStringLiteral("file"));
    s.fill();
    const ChainHead head = s.full().head;
    s.dm.closeConnection();
    const auto run = [&](int* status) {
        QProcess p;
        p.start(QStringLiteral(QUILLMATE_PROGRAM),
                {QStringLiteral("--verify"), QStringLiteral("--data"), s.work.path()});
        p.waitForFinished(60000);
        *status = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    int status = -1;
    QString out = run(&status);
    QCOMPARE(status, 0);
    QVERIFY2(out.contains(QStringLiteral("登记簿完整")), qPrintable(out));
    QVERIFY2(out.contains(head.shortText()), qPrintable(out));
    QVERIFY2(out.contains(head.hash), qPrintable(out));

    s.outside({QStringLiteral("UPDATE zp SET je = '1.00' WHERE ph = '0002'")});
    s.dm.closeConnection();
    out = run(&status);
    QCOMPARE(status, 1);
    QVERIFY2(out.contains(QStringLiteral("票号 0002")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("记录被改动")), qPrintable(out));
}

QTEST_MAIN(TestRegisterChain)
#include "tst_registerchain.moc"
