// The day-end read from the register, on the local file and on the shared server: a day of five
// cheques (one voided with its reason), a blank leaf lost, a number skipped and a void of a cheque
// of the day before.
#include "common/Error.h"
#include "store/ChequeBooks.h"
#include "store/ChequeHistory.h"
#include "store/ChequeStore.h"
#include "store/DataModule.h"
#include "store/DayEnd.h"
#include "store/RegisterChain.h"
#include "store/Schema.h"
#include "store/SharedStore.h"
#include "tests/support/SharedRegister.h"
#include "tests/support/TestEnv.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Zt_typro;

namespace
{
// One register of either kind, fresh, signed in as an administrator (who may void).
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

    // Runs statements as the file's own connection or as the server's owner (the server's stamp
    // of the history's time set aside meanwhile).
    void outside(const QStringList& sql)
    {
        if (!shared) {
            dm.transaction([&] {
                QSqlQuery q(QSqlDatabase::database(dm.connectionName()));
                for (const QString& s : sql)
                    QVERIFY2(q.exec(s), qPrintable(s + QStringLiteral(": ") + q.lastError().text()));
            });
            return;
        }
        ServerConnection owner(shared->ownerConnection());
        QSqlQuery q(owner.database());
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE zpls DISABLE TRIGGER zpls_stamp")));
        for (const QString& s : sql)
            QVERIFY2(q.exec(s), qPrintable(s + QStringLiteral(": ") + q.lastError().text()));
        // The links of what was added are made now: a table is not altered with them pending.
        QVERIFY(q.exec(QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE")));
        QVERIFY2(q.exec(QStringLiteral("ALTER TABLE zpls ENABLE TRIGGER zpls_stamp")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
    }

    TempWorkDir work;
    std::unique_ptr<SharedRegisterFixture> shared;
    TD_M dm;
};

ChequeValues cheque(const QString& ph, const QString& payee, const QString& amount, qint64 zhid)
{
    const QDate today = QDate::currentDate();
    ChequeValues c;
    c.ph = ph;
    c.skr = payee;
    c.je = amount;
    c.yt = QStringLiteral("货款");
    c.nian = QString::number(today.year());
    c.yue = QString::number(today.month());
    c.ri = QString::number(today.day());
    c.rq = today;
    c.hkfs = QStringLiteral("转帐");
    c.zhid = zhid;
    return c;
}
} // namespace

class TestDayEnd : public QObject
{
    Q_OBJECT
private slots:
    void aDayIsCountedAndTotalled_data();
    void aDayIsCountedAndTotalled();
    void aClosedDayIsKeptAndComparedLater_data();
    void aClosedDayIsKeptAndComparedLater();
    void monthTotalsFollowTheRegister_data();
    void monthTotalsFollowTheRegister();
    void amountsInFen_data();
    void amountsInFen();
};

void TestDayEnd::aDayIsCountedAndTotalled_data()
{
    QTest::addColumn<QString>("store");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("server") << QStringLiteral("server");
}

void TestDayEnd::aDayIsCountedAndTotalled()
{
    QFETCH(QString, store);
    Store s(store);
    if (!s.error().isEmpty())
        QFAIL(qPrintable(s.error()));
    const QDate today = QDate::currentDate();
    const QString yesterday = today.addDays(-1).toString(Qt::ISODate);

    // A cheque of the day before, registered and printed then.
    s.outside({QStringLiteral("INSERT INTO zp (ph, skr, je, yt, nian, yue, ri, fjxx, rq, hkfs) VALUES"
                              " ('0999', '旧单位', '50.00', '货款', '2026', '1', '1', '', '%1', '转帐')")
                   .arg(yesterday),
               QStringLiteral("INSERT INTO zpls (zpid, sj, czy, fssj) SELECT rowid, '登记', '出纳', '%1 09:00:00'"
                              " FROM zp WHERE ph = '0999'")
                   .arg(yesterday),
               QStringLiteral("INSERT INTO zpls (zpid, sj, sm, czy, fssj) SELECT rowid, '打印', 'P', '出纳',"
                              " '%1 09:01:00' FROM zp WHERE ph = '0999'")
                   .arg(yesterday)});
    if (QTest::currentTestFailed())
        return;

    const qint64 zhid = AddBankAccount(
        s.dm, {0, QStringLiteral("基本户"), QStringLiteral("工行"), QStringLiteral("123"), true});
    const qint64 book = BuyChequeBook(s.dm, zhid, QStringLiteral("转帐"), QStringLiteral("1001"),
                                      QStringLiteral("1025"), today);
    // Five cheques, 1004 skipped; 1003 voided; the blank 1008 lost.
    const QList<QPair<QString, QString>> written = {{QStringLiteral("1001"), QStringLiteral("100.00")},
                                                    {QStringLiteral("1002"), QStringLiteral("200.50")},
                                                    {QStringLiteral("1003"), QStringLiteral("300.00")},
                                                    {QStringLiteral("1005"), QStringLiteral("400.00")},
                                                    {QStringLiteral("1006"), QStringLiteral("500.25")}};
    qint64 voided = 0;
    for (const auto& [ph, amount] : written) {
        ChequeValues c = cheque(ph, QStringLiteral("单位%1").arg(ph), amount, zhid);
        c.zpbid = book;
        const qint64 id = StoreChequeOnLeaf(s.dm, c, StoreOptions{kAnyNumberUses, false, {}});
        AddChequeEvent(s.dm, id, ChequeEvent::Printed, QStringLiteral("打印机"));
        if (ph == QLatin1String("1003"))
            voided = id;
    }
    AddChequeEvent(s.dm, voided, ChequeEvent::Voided, QStringLiteral("金额写错"));
    VoidBlankLeaf(s.dm, StoredBook(s.dm, book), QStringLiteral("1008"), true, QStringLiteral("被盗"));
    QSqlQuery q(QSqlDatabase::database(s.dm.connectionName()));
    QVERIFY(q.exec(QStringLiteral("SELECT rowid FROM zp WHERE ph = '0999'")) && q.next());
    AddChequeEvent(s.dm, q.value(0).toLongLong(), ChequeEvent::Voided, QStringLiteral("重复付款"));

    const DayEnd day = ReadDayEnd(s.dm, today);
    QCOMPARE(day.chequeCount(), 5);
    QCOMPARE(day.accounts.size(), 1);
    const DayEndAccount& a = day.accounts.first();
    QCOMPARE(a.name, QStringLiteral("基本户"));
    QStringList numbers;
    for (const DayEndCheque& c : a.cheques)
        numbers << c.number;
    QCOMPARE(numbers, QStringList({"1001", "1002", "1003", "1005", "1006"}));
    QCOMPARE(a.cheques.at(2).state, QString::fromUtf8(kStateVoided));
    QCOMPARE(a.cheques.at(2).reason, QStringLiteral("金额写错"));
    QCOMPARE(a.cheques.at(3).state, QString::fromUtf8(kStatePrinted));

    QCOMPARE(a.blankLeaves.size(), 1);
    QCOMPARE(a.blankLeaves.first().number, QStringLiteral("1008"));
    QCOMPARE(a.blankLeaves.first().event, QStringLiteral("遗失"));
    QCOMPARE(a.blankLeaves.first().reason, QStringLiteral("被盗"));

    QCOMPARE(a.books.size(), 1);
    QCOMPARE(a.books.first().lastUsed, QStringLiteral("1006"));
    QCOMPARE(a.books.first().skipped, QStringList({"1004"}));
    QCOMPARE(a.books.first().blanks, 25 - 5 - 1);

    // Paid: the printed cheques, the voided one not.
    QCOMPARE(day.paidCount, 4);
    QCOMPARE(day.paidFen, qint64(120075));
    const QList<QPair<QString, int>> counts = {{QString::fromUtf8(kStateUnprinted), 0},
                                               {QString::fromUtf8(kStatePrinted), 4},
                                               {QString::fromUtf8(kStateReprinted), 0},
                                               {QString::fromUtf8(kStateVoided), 1},
                                               {QString::fromUtf8(kStateLost), 0}};
    QCOMPARE(day.countsByState, counts);

    // The void of yesterday's cheque is a change of the day, not a cheque of it.
    QCOMPARE(day.earlierChanges.size(), 1);
    QCOMPARE(day.earlierChanges.first().number, QStringLiteral("0999"));
    QCOMPARE(day.earlierChanges.first().event, QStringLiteral("作废"));
    QCOMPARE(day.earlierChanges.first().note, QStringLiteral("重复付款"));
    QVERIFY(day.earlierChanges.first().registered.startsWith(yesterday));

    // The day before holds its own cheque, printed then, whatever happened to it since.
    const DayEnd before = ReadDayEnd(s.dm, today.addDays(-1));
    QCOMPARE(before.chequeCount(), 1);
    QVERIFY(before.earlierChanges.isEmpty());

    // One operator's day: the history's operator of these events, and someone else's (none).
    const QString me = a.cheques.first().byOperator;
    QVERIFY(!me.isEmpty());
    QCOMPARE(ReadDayEnd(s.dm, today, me).chequeCount(), 5);
    const DayEnd other = ReadDayEnd(s.dm, today, QStringLiteral("另一位出纳"));
    QCOMPARE(other.chequeCount(), 0);
    QCOMPARE(other.paidFen, qint64(0));

    QVERIFY(!day.head.isEmpty());
}

void TestDayEnd::aClosedDayIsKeptAndComparedLater_data()
{
    aDayIsCountedAndTotalled_data();
}

// A day closed is kept as it was; a later close of the same day names what changed since, and is
// a record of its own beside the first.
void TestDayEnd::aClosedDayIsKeptAndComparedLater()
{
    QFETCH(QString, store);
    Store s(store);
    if (!s.error().isEmpty())
        QFAIL(qPrintable(s.error()));
    const QDate today = QDate::currentDate();
    const qint64 zhid = AddBankAccount(
        s.dm, {0, QStringLiteral("基本户"), QStringLiteral("工行"), QStringLiteral("123"), true});
    const qint64 book = BuyChequeBook(s.dm, zhid, QStringLiteral("转帐"), QStringLiteral("2001"),
                                      QStringLiteral("2010"), today);
    QList<qint64> ids;
    for (const auto& [ph, amount] : QList<QPair<QString, QString>>{
             {QStringLiteral("2001"), QStringLiteral("1000.00")}, {QStringLiteral("2002"), QStringLiteral("234.56")}}) {
        ChequeValues c = cheque(ph, QStringLiteral("单位%1").arg(ph), amount, zhid);
        c.zpbid = book;
        ids << StoreChequeOnLeaf(s.dm, c, StoreOptions{kAnyNumberUses, false, {}});
        AddChequeEvent(s.dm, ids.last(), ChequeEvent::Printed, QStringLiteral("打印机"));
    }
    // 2003 jammed: voided, and its number registered and printed again the same day. The two
    // cheques of one number are two items of the day, never taken for one that changed.
    for (int i = 0; i < 2; ++i) {
        ChequeValues c = cheque(QStringLiteral("2003"), QStringLiteral("单位2003"), QStringLiteral("10.00"), zhid);
        c.zpbid = book;
        const qint64 id = StoreChequeOnLeaf(s.dm, c, StoreOptions{kAnyNumberUses, false, {}});
        AddChequeEvent(s.dm, id, ChequeEvent::Printed, QStringLiteral("打印机"));
        if (i == 0)
            AddChequeEvent(s.dm, id, ChequeEvent::Voided, QStringLiteral("卡纸"));
    }

    QVERIFY(DayCloses(s.dm, today).isEmpty());
    const DayClose first = CloseDay(s.dm, ReadDayEnd(s.dm, today));
    QVERIFY(first.rjid > 0);
    QCOMPARE(first.day, today);
    QCOMPARE(first.byOperator, QString());
    QCOMPARE(first.cheques, 4);
    QCOMPARE(first.paidCount, 3);
    QCOMPARE(first.paidFen, qint64(124456));
    QCOMPARE(first.voided, 1);
    QCOMPARE(first.blanksLeft, 7);
    QVERIFY(!first.closedBy.isEmpty());
    QVERIFY(first.closedAt.startsWith(today.toString(Qt::ISODate)));
    QCOMPARE(first.items.size(), 4);
    QVERIFY2(first.items.first().contains(QStringLiteral("\t支票 2001（基本户）\t单位2001，1000.00 元，")),
             qPrintable(first.items.first()));
    QVERIFY(!first.head.isEmpty());

    // Nothing changed: nothing to tell.
    QVERIFY(DayCloseDifferences(first, DayCloseOf(ReadDayEnd(s.dm, today))).isEmpty());

    // After the close, 2002 is voided and the blank 2005 lost.
    AddChequeEvent(s.dm, ids.at(1), ChequeEvent::Voided, QStringLiteral("收款人名称写错"));
    VoidBlankLeaf(s.dm, StoredBook(s.dm, book), QStringLiteral("2005"), false, QStringLiteral("污损"));
    const DayClose now = DayCloseOf(ReadDayEnd(s.dm, today));
    const QStringList changes = DayCloseDifferences(DayCloses(s.dm, today).first(), now);
    QVERIFY2(changes.contains(QStringLiteral("支付合计: 3 张 1244.56 元 → 2 张 1010.00 元")),
             qPrintable(changes.join('\n')));
    QVERIFY2(changes.contains(QStringLiteral("当日支票作废或遗失: 1 张 → 2 张")), qPrintable(changes.join('\n')));
    QVERIFY2(changes.contains(QStringLiteral("作废或遗失的空白支票: 0 张 → 1 张")), qPrintable(changes.join('\n')));
    const QString voidLine =
        QStringLiteral("支票 2002（基本户）: “单位2002，234.56 元，%1” → “单位2002，234.56 元，%2，收款人名称写错”")
            .arg(QString::fromUtf8(kStatePrinted), QString::fromUtf8(kStateVoided));
    const bool voidTold = changes.contains(voidLine);
    const bool leafTold = changes.contains(QStringLiteral("空白支票 2005（基本户）: 日结后新增“作废，污损”"));
    QVERIFY2(voidTold && leafTold, qPrintable(changes.join('\n')));
    QCOMPARE(changes.size(), 5);

    // Closed again: a second record; the first stays as it was.
    const DayClose second = CloseDay(s.dm, ReadDayEnd(s.dm, today));
    const QList<DayClose> closes = DayCloses(s.dm, today);
    QCOMPARE(closes.size(), 2);
    QCOMPARE(closes.at(0).rjid, second.rjid);
    QCOMPARE(closes.at(1).rjid, first.rjid);
    QCOMPARE(closes.at(1).items, first.items);
    QCOMPARE(closes.at(1).paidFen, qint64(124456));
    QCOMPARE(second.paidFen, qint64(101000));
    QCOMPARE(second.blankLeaves, 1);
    // Every operator's close is not one operator's.
    QVERIFY(DayCloses(s.dm, today, QStringLiteral("出纳甲")).isEmpty());

    // A day still to come is not closed.
    DayEnd tomorrow = ReadDayEnd(s.dm, today.addDays(1));
    try {
        CloseDay(s.dm, tomorrow);
        QFAIL("a day still to come was closed");
    } catch (const AppError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("还没有到")), qPrintable(e.message()));
    }

    QSqlDatabase db = QSqlDatabase::database(s.dm.connectionName());
    if (s.shared) {
        // On the server a clerk closes their own day or everyone's, never another operator's: the
        // server's function says so whatever the program sends.
        DayEnd someoneElse = ReadDayEnd(s.dm, today, QStringLiteral("另一位出纳"));
        try {
            CloseDay(s.dm, someoneElse);
            QFAIL("another operator's day was closed");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("只能日结本人")), qPrintable(e.message()));
        }
        // Nor does it take a close whose counts are not the register's, sent around the program.
        QSqlQuery forged(db);
        QVERIFY(!forged.exec(QStringLiteral("SELECT quillmate_close_day('%1', NULL, 0, 0, 0, 0, 0, 0, 0, '', NULL,"
                                            " NULL, NULL)")
                                 .arg(today.toString(Qt::ISODate))));
        QVERIFY2(forged.lastError().text().contains(QStringLiteral("与登记簿不符")),
                 qPrintable(forged.lastError().text()));
    } else {
        // The file keeps a close as it was written.
        QSqlQuery q(db);
        QVERIFY(!q.exec(QStringLiteral("UPDATE rj SET ffje = 1")));
        QVERIFY2(q.lastError().text().contains(QStringLiteral("日结记录只能添加")), qPrintable(q.lastError().text()));
        QVERIFY(!q.exec(QStringLiteral("DELETE FROM rj")));
    }
    // Each close is a link of the register's chain.
    const ChainReport chain = VerifyChain(db, s.shared ? Dialect::Server : Dialect::File);
    QVERIFY2(chain.whole(), qPrintable(chain.text()));
    QSqlQuery last(db);
    QVERIFY(last.exec(QStringLiteral("SELECT lx, jl FROM jyl ORDER BY xh DESC LIMIT 1")) && last.next());
    QCOMPARE(last.value(0).toString(), QStringLiteral("rj"));
    QCOMPARE(last.value(1).toLongLong(), second.rjid);
}

void TestDayEnd::monthTotalsFollowTheRegister_data()
{
    aDayIsCountedAndTotalled_data();
}

// The twelve months' totals paid: a cheque counts in the month of its date once printed or printed
// again, not when voided or never printed; months outside the twelve and months without a cheque
// are as they should be. On the file the totals kept by the triggers equal those worked out anew.
void TestDayEnd::monthTotalsFollowTheRegister()
{
    QFETCH(QString, store);
    Store s(store);
    if (!s.error().isEmpty())
        QFAIL(qPrintable(s.error()));
    struct Cheque
    {
        const char* ph;
        const char* day;
        const char* amount;
        QStringList events;
    };
    const QList<Cheque> cheques = {
        {"5001", "2026-06-02", "100.00", {"打印"}},
        {"5002", "2026-06-03", "50.50", {"打印", "作废"}},
        {"5003", "2026-06-15", "20", {"预览后未打印", "重打"}},
        {"5004", "2026-06-15", "7.00", {}},
        {"5005", "2026-01-31", "1,234.56", {"打印", "重打"}},
        {"5006", "2025-06-30", "999.00", {"打印"}},
        {"5007", "2025-07-01", "0.01", {"打印"}},
        {"5008", "2026-02-10", "300.00", {"作废"}},
    };
    QStringList sql;
    for (const Cheque& c : cheques) {
        const QString day = QString::fromLatin1(c.day);
        sql << QStringLiteral("INSERT INTO zp (ph, skr, je, yt, nian, yue, ri, fjxx, rq, hkfs) VALUES"
                              " ('%1', '单位', '%2', '货款', '%3', '%4', '%5', '', '%6', '转帐')")
                   .arg(QLatin1String(c.ph), QLatin1String(c.amount), day.left(4), day.mid(5, 2), day.right(2), day);
        QStringList events = QStringList{QStringLiteral("登记")} + c.events;
        for (int i = 0; i < events.size(); ++i)
            sql << QStringLiteral("INSERT INTO zpls (zpid, sj, sm, czy, fssj) SELECT rowid, '%1', 'x', '出纳',"
                                  " '%2 09:0%3:00' FROM zp WHERE ph = '%4'")
                       .arg(events.at(i), day)
                       .arg(i)
                       .arg(QLatin1String(c.ph));
    }
    s.outside(sql);
    if (QTest::currentTestFailed())
        return;

    const auto expectMonths = [](const QList<MonthTotal>& months) {
        QCOMPARE(months.size(), 12);
        QCOMPARE(months.first().month, QDate(2025, 7, 1));
        QCOMPARE(months.last().month, QDate(2026, 6, 1));
        QHash<QDate, QPair<int, qint64>> expected = {
            {QDate(2026, 6, 1), {2, 12000}}, {QDate(2026, 1, 1), {1, 123456}}, {QDate(2025, 7, 1), {1, 1}}};
        for (const MonthTotal& m : months) {
            const QPair<int, qint64> e = expected.value(m.month, {0, 0});
            QVERIFY2(m.count == e.first && m.fen == e.second,
                     qPrintable(
                         QStringLiteral("%1: %2 张 %3 分").arg(m.month.toString(Qt::ISODate)).arg(m.count).arg(m.fen)));
        }
    };
    expectMonths(ReadMonthTotals(s.dm, QDate(2026, 6, 30)));
    if (QTest::currentTestFailed())
        return;
    // A void of a cheque printed months ago takes it out of its own month.
    QSqlQuery q(QSqlDatabase::database(s.dm.connectionName()));
    QVERIFY(q.exec(QStringLiteral("SELECT rowid FROM zp WHERE ph = '5007'")) && q.next());
    AddChequeEvent(s.dm, q.value(0).toLongLong(), ChequeEvent::Voided, QStringLiteral("退票"));
    const QList<MonthTotal> after = ReadMonthTotals(s.dm, QDate(2026, 6, 30));
    QCOMPARE(after.first().count, 0);
    QCOMPARE(after.first().fen, qint64(0));
    if (!s.shared) {
        // What the triggers kept is what the register's rows give.
        s.outside(MonthTotalsRebuildStatements());
        const QList<MonthTotal> rebuilt = ReadMonthTotals(s.dm, QDate(2026, 6, 30));
        for (int i = 0; i < rebuilt.size(); ++i)
            QVERIFY(rebuilt.at(i).count == after.at(i).count && rebuilt.at(i).fen == after.at(i).fen);
    }
}

void TestDayEnd::amountsInFen_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<qint64>("fen");
    QTest::newRow("whole") << QStringLiteral("1234") << qint64(123400);
    QTest::newRow("one decimal") << QStringLiteral("1234.5") << qint64(123450);
    QTest::newRow("two decimals") << QStringLiteral("0.07") << qint64(7);
    QTest::newRow("separators") << QStringLiteral("1,234,567.89") << qint64(123456789);
    QTest::newRow("largest") << QStringLiteral("999999999999.99") << qint64(99999999999999);
    QTest::newRow("three decimals") << QStringLiteral("1.234") << qint64(0);
    QTest::newRow("words") << QStringLiteral("壹佰") << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("negative") << QStringLiteral("-5.00") << qint64(0);
}

void TestDayEnd::amountsInFen()
{
    QFETCH(QString, amount);
    QFETCH(qint64, fen);
    QCOMPARE(StoredAmountFen(amount), fen);
}

QTEST_GUILESS_MAIN(TestDayEnd)
#include "tst_dayend.moc"
