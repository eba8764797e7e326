// The register over bank accounts and cheque books: the grid and the export name each cheque's
// account and book, the search filters by state and account, and a cheque on a leaf of a book
// is printed again on its own leaf or on a new one.
#include "register/RegisterExport.h"
#include "store/ChequeBooks.h"
#include "store/ChequeHistory.h"
#include "store/ChequeStore.h"
#include "tests/register/RegisterFixture.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Zt_typro;

namespace
{
const QDate kDay(2005, 12, 25);

// A payment on number, drawn on account zhid from book zpbid (0 and 0: on no account).
ChequeValues payment(const QString& ph, const QString& payee, const QString& amount, qint64 zhid, qint64 zpbid)
{
    ChequeValues c;
    c.ph = ph;
    c.skr = payee;
    c.je = amount;
    c.yt = QStringLiteral("货款");
    c.nian = QStringLiteral("2005");
    c.yue = QStringLiteral("12");
    c.ri = QStringLiteral("25");
    c.hkfs = QString::fromUtf8(kTransferBook);
    c.rq = kDay;
    c.zhid = zhid;
    c.zpbid = zpbid;
    return c;
}

// The register of the searches: two accounts with a transfer book each, and on them cheques
// printed, printed again, not printed, voided, a blank leaf lost, and one cheque on no account.
struct Leaves
{
    qint64 basic = 0;
    qint64 special = 0;
    qint64 basicBook = 0;
    qint64 specialBook = 0;
    QHash<QString, qint64> zpid;

    qint64 store(const QString& ph, const QString& payee, const QString& amount, qint64 zhid, qint64 zpbid,
                 std::initializer_list<ChequeEvent> events)
    {
        ChequeValues c = payment(ph, payee, amount, zhid, zpbid);
        const qint64 key = StoreChequeOnLeaf(*D_M, c, StoreOptions{});
        for (ChequeEvent e : events)
            AddChequeEvent(*D_M, key, e, e == ChequeEvent::Voided ? QStringLiteral("填错金额") : QString());
        zpid.insert(ph, key);
        return key;
    }

    void fill()
    {
        basic = AddBankAccount(
            *D_M, {0, QStringLiteral("基本户"), QStringLiteral("工行海淀支行"), QStringLiteral("0200001"), false});
        special = AddBankAccount(
            *D_M, {0, QStringLiteral("专用户"), QStringLiteral("建行西城支行"), QStringLiteral("1100002"), false});
        const QString kind = QString::fromUtf8(kTransferBook);
        basicBook = BuyChequeBook(*D_M, basic, kind, QStringLiteral("10000001"), QStringLiteral("10000010"), kDay);
        specialBook = BuyChequeBook(*D_M, special, kind, QStringLiteral("20000001"), QStringLiteral("20000010"), kDay);
        store(QStringLiteral("10000001"), QStringLiteral("甲公司"), QStringLiteral("100.00"), basic, basicBook,
              {ChequeEvent::Printed});
        store(QStringLiteral("10000002"), QStringLiteral("乙公司"), QStringLiteral("200.00"), basic, basicBook, {});
        store(QStringLiteral("10000003"), QStringLiteral("甲公司"), QStringLiteral("300.00"), basic, basicBook,
              {ChequeEvent::Printed, ChequeEvent::Voided});
        store(QStringLiteral("10000004"), QStringLiteral("乙公司"), QStringLiteral("400.00"), basic, basicBook,
              {ChequeEvent::Printed, ChequeEvent::Reprinted});
        store(QStringLiteral("20000001"), QStringLiteral("甲公司"), QStringLiteral("1234567.50"), special, specialBook,
              {ChequeEvent::Printed});
        zpid.insert(QStringLiteral("20000002"),
                    VoidBlankLeaf(*D_M, StoredBook(*D_M, specialBook), QStringLiteral("20000002"), true,
                                  QStringLiteral("遗失")));
        store(QStringLiteral("90000001"), QStringLiteral("甲公司"), QStringLiteral("500.00"), 0, 0,
              {ChequeEvent::Printed});
    }
};

// Chooses an item of a filter by its text.
void choose(QComboBox* box, const QString& text)
{
    const int at = box->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    box->setCurrentIndex(at);
}

// The grid's column of a register field.
int columnOf(const RegisterFixture& f, const char* field)
{
    for (int c = 0; c < f.result->DataSource1->columnCount(); ++c)
        if (f.result->DataSource1->fieldName(c) == QLatin1String(field))
            return c;
    return -1;
}

QString stateOf(qint64 zpid)
{
    return StoredCheque(*D_M, zpid).state;
}
} // namespace

class TestRegisterLeaves : public QObject
{
    Q_OBJECT

private slots:
    void filters_findTheCheques_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("numbers");

        const QString day = kDay.toString(Qt::ISODate);
        const QString all = QStringLiteral("全部");
        const QString allAccounts = QStringLiteral("全部账户");
        QTest::newRow("date, every state and account")
            << 1 << day << all << allAccounts
            << QStringList{"10000001", "10000002", "10000003", "10000004", "20000001", "20000002", "90000001"};
        QTest::newRow("not printed") << 1 << day << QStringLiteral("未打印") << allAccounts << QStringList{"10000002"};
        QTest::newRow("printed, printed again too") << 1 << day << QStringLiteral("已打印") << allAccounts
                                                    << QStringList{"10000001", "10000004", "20000001", "90000001"};
        QTest::newRow("voided") << 1 << day << QStringLiteral("作废") << allAccounts << QStringList{"10000003"};
        QTest::newRow("lost blank leaf") << 1 << day << QStringLiteral("遗失") << allAccounts
                                         << QStringList{"20000002"};
        QTest::newRow("one account") << 1 << day << all << QStringLiteral("基本户")
                                     << QStringList{"10000001", "10000002", "10000003", "10000004"};
        QTest::newRow("state and account together")
            << 1 << day << QStringLiteral("已打印") << QStringLiteral("专用户") << QStringList{"20000001"};
        QTest::newRow("lost on the other account")
            << 1 << day << QStringLiteral("遗失") << QStringLiteral("基本户") << QStringList{};
        QTest::newRow("number, its state")
            << 0 << QStringLiteral("10000003") << QStringLiteral("作废") << allAccounts << QStringList{"10000003"};
        QTest::newRow("number, another state")
            << 0 << QStringLiteral("10000003") << QStringLiteral("已打印") << allAccounts << QStringList{};
        QTest::newRow("number, another account")
            << 0 << QStringLiteral("10000001") << all << QStringLiteral("专用户") << QStringList{};
        QTest::newRow("payee on one account")
            << 2 << QStringLiteral("甲公司") << all << QStringLiteral("专用户") << QStringList{"20000001"};
        QTest::newRow("payee, printed") << 2 << QStringLiteral("甲公司") << QStringLiteral("已打印") << allAccounts
                                        << QStringList{"10000001", "20000001", "90000001"};
    }

    void filters_findTheCheques()
    {
        QFETCH(int, tab);
        QFETCH(QString, value);
        QFETCH(QString, state);
        QFETCH(QString, account);
        QFETCH(QStringList, numbers);

        RegisterFixture f;
        Leaves leaves;
        leaves.fill();
        f.openSearch();
        QVERIFY(f.panel->ComboBox_cx_zh->isVisible());
        choose(f.panel->ComboBox_cx_zt, state);
        choose(f.panel->ComboBox_cx_zh, account);
        f.search(tab, tab == 1 ? QVariant(kDay) : QVariant(value), tab == 1 ? QVariant(kDay) : QVariant());
        QCOMPARE(f.column(0), numbers);
        QCOMPARE(f.result->Label_zpcx_wjg->isVisible(), numbers.isEmpty());
    }

    // A register without accounts offers no account to filter by; the state filter works as
    // ever and the leaf columns stay empty.
    void noAccounts_accountFilterHidden()
    {
        RegisterFixture f;
        QVERIFY(BankAccounts(*D_M).isEmpty());
        f.print(kDay, QStringLiteral("10000001"), QStringLiteral("甲公司"), QStringLiteral("100"),
                QStringLiteral("货款"));
        f.openSearch();
        QVERIFY(f.panel->ComboBox_cx_zt->isVisible());
        QVERIFY(!f.panel->ComboBox_cx_zh->isVisible());
        QVERIFY(!f.panel->Label_cx_zh->isVisible());
        choose(f.panel->ComboBox_cx_zt, QStringLiteral("已打印"));
        f.search(1, kDay, kDay);
        QCOMPARE(f.column(0), QStringList{QStringLiteral("10000001")});
        QVERIFY(f.result->DBGrid_cx->isColumnHidden(columnOf(f, "zhmc")));
        QVERIFY(f.result->DBGrid_cx->isColumnHidden(columnOf(f, "zpbfw")));
        QCOMPARE(f.column(columnOf(f, "zhmc")), QStringList{QString()});
        QCOMPARE(f.column(columnOf(f, "zpbfw")), QStringList{QString()});
        choose(f.panel->ComboBox_cx_zt, QStringLiteral("未打印"));
        f.search(1, kDay, kDay);
        QCOMPARE(f.column(0), QStringList{});
    }

    // Each row shows the account and book of its leaf; a blank leaf lost shows no payee and no
    // amount, is marked as voided, cannot be voided or printed again; the export has the same.
    void gridAndExport_showAccountAndBook()
    {
        RegisterFixture f;
        Leaves leaves;
        leaves.fill();
        f.openSearch();
        f.search(1, kDay, kDay);
        QAbstractItemModel* grid = f.result->DBGrid_cx->model();
        const int account = columnOf(f, "zhmc");
        const int book = columnOf(f, "zpbfw");
        QVERIFY(account >= 0 && book >= 0);
        QVERIFY(!f.result->DBGrid_cx->isColumnHidden(account) && !f.result->DBGrid_cx->isColumnHidden(book));
        QCOMPARE(grid->headerData(account, Qt::Horizontal).toString(), QStringLiteral("账户"));
        QCOMPARE(grid->headerData(book, Qt::Horizontal).toString(), QStringLiteral("支票簿"));
        QCOMPARE(f.row(4), (QStringList{"20000001", "2005-12-25", "甲公司", "1,234,567.50", "货款", "转帐", "已打印",
                                        "专用户", "20000001 至 20000010"}));
        QCOMPARE(f.row(5),
                 (QStringList{"20000002", "2005-12-25", "", "", "", "转帐", "遗失", "专用户", "20000001 至 20000010"}));
        QCOMPARE(f.row(6),
                 (QStringList{"90000001", "2005-12-25", "甲公司", "500.00", "货款", "转帐", "已打印", "", ""}));
        QVERIFY(grid->index(5, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(grid->index(5, 0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("空白支票")));

        // The lost leaf: neither voided again nor printed.
        f.result->DBGrid_cx->setCurrentIndex(grid->index(5, 0));
        f.result->Button_zpcx_zf->click();
        QVERIFY(f.cheque.prompter.last().text.contains(QStringLiteral("遗失")));
        f.result->Button_zpcx_cd->click();
        QCOMPARE(f.cheque.prompter.previews, 0);
        QCOMPARE(f.cheque.prompter.last().kind, QStringLiteral("error"));
        QCOMPARE(stateOf(leaves.zpid.value(QStringLiteral("20000002"))), QStringLiteral("遗失"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("支票.csv"));
        QCOMPARE(ExportRegisterRows(*D_M, D_M->ADOQ_zpcx->keys(), path), qsizetype(7));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        QVERIFY(lines.at(0).endsWith(QStringLiteral("\"最后记录\",\"账户\",\"支票簿\"")));
        QVERIFY2(
            lines.at(6).startsWith(QStringLiteral("\"20000002\",\"2005-12-25\",\"\",\"\",\"\",\"转帐\",\"\",\"遗失\"")),
            qPrintable(lines.at(6)));
        QVERIFY(lines.at(6).endsWith(QStringLiteral("\"专用户\",\"20000001 至 20000010\"")));
        QVERIFY(lines.at(7).endsWith(QStringLiteral(",\"\",\"\"")));
        QVERIFY(ExportRegisterWorkbook(*D_M, D_M->ADOQ_zpcx->keys(), dir.filePath(QStringLiteral("支票.xlsx"))) == 7);
    }

    void reprint_onItsLeafOrANewOne_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<QString>("oldState");
        QTest::addColumn<QString>("newState"); // of 10000002; empty: not registered
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("voided");

        QTest::newRow("new leaf") << int(YesNoCancel::Yes) << true << QStringLiteral("作废") << QStringLiteral("已打印")
                                  << 1 << 1;
        QTest::newRow("new leaf, preview closed")
            << int(YesNoCancel::Yes) << false << QStringLiteral("作废") << QStringLiteral("未打印") << 1 << 1;
        QTest::newRow("same leaf") << int(YesNoCancel::No) << true << QStringLiteral("已重打") << QString() << 1 << 0;
        QTest::newRow("not at all") << int(YesNoCancel::Cancel) << true << QStringLiteral("已打印") << QString() << 1
                                    << 0;
    }

    void reprint_onItsLeafOrANewOne()
    {
        QFETCH(int, answer);
        QFETCH(bool, printed);
        QFETCH(QString, oldState);
        QFETCH(QString, newState);
        QFETCH(int, used);
        QFETCH(int, voided);

        RegisterFixture f;
        Leaves leaves;
        leaves.basic = AddBankAccount(
            *D_M, {0, QStringLiteral("基本户"), QStringLiteral("工行海淀支行"), QStringLiteral("0200001"), false});
        leaves.basicBook = BuyChequeBook(*D_M, leaves.basic, QString::fromUtf8(kTransferBook),
                                         QStringLiteral("10000001"), QStringLiteral("10000010"), kDay);
        const qint64 old = leaves.store(QStringLiteral("10000001"), QStringLiteral("甲公司"), QStringLiteral("1234.50"),
                                        leaves.basic, leaves.basicBook, {ChequeEvent::Printed});
        f.openSearch();
        f.search(0, QStringLiteral("10000001"));
        f.result->DBGrid_cx->setCurrentIndex(f.result->DBGrid_cx->model()->index(0, 0));
        ScriptedPrompter& ask = f.cheque.prompter;
        ask.yesNoCancelAnswers.enqueue(YesNoCancel(answer));
        if (!printed)
            ask.previewAnswers.enqueue(PreviewResult{});
        f.result->Button_zpcx_cd->click();

        QCOMPARE(ask.ofKind(QStringLiteral("yesNoCancel")).size(), 1);
        const QString question = ask.ofKind(QStringLiteral("yesNoCancel")).first().text;
        QVERIFY2(question.startsWith(QStringLiteral("是否打印到新的一张支票上?")), qPrintable(question));
        QVERIFY(question.contains(QStringLiteral("10000002")));
        QCOMPARE(ask.previews, answer == int(YesNoCancel::Cancel) ? 0 : 1);
        QCOMPARE(stateOf(old), oldState);
        const NumberUses next = RegisteredUses(*D_M, QStringLiteral("10000002"));
        QCOMPARE(next.count, newState.isEmpty() ? 0 : 1);
        const BookCounts counts = CountBook(*D_M, StoredBook(*D_M, leaves.basicBook));
        QCOMPARE(counts.used, used);
        QCOMPARE(counts.voided, voided);
        // The grid was read again: the old cheque shows what became of it.
        QCOMPARE(f.column(6), QStringList{oldState});
        if (newState.isEmpty())
            return;
        QCOMPARE(next.state, newState);
        QCOMPARE(counts.lastUsed, QStringLiteral("10000002"));
        const QList<ChequeHistoryEntry> oldHistory = ChequeHistory(*D_M, old);
        QCOMPARE(oldHistory.last().event, QStringLiteral("作废"));
        QCOMPARE(oldHistory.last().note, QStringLiteral("重打到新支票 10000002"));
        const QList<ChequeHistoryEntry> newHistory = ChequeHistory(*D_M, next.zpid);
        QCOMPARE(newHistory.first().event, QStringLiteral("登记"));
        QCOMPARE(newHistory.first().note, QStringLiteral("重打自支票 10000001"));
        QCOMPARE(newHistory.last().event, printed ? QStringLiteral("打印") : QStringLiteral("预览后未打印"));
        // The same payment, on the same account and book.
        const RegisteredCheque fresh = StoredCheque(*D_M, next.zpid);
        QCOMPARE(fresh.values.skr, QStringLiteral("甲公司"));
        QCOMPARE(fresh.values.je, QStringLiteral("1234.50"));
        QCOMPARE(fresh.values.rq, kDay);
        QCOMPARE(fresh.values.zpbid, leaves.basicBook);
        QCOMPARE(fresh.accountName, QStringLiteral("基本户"));
    }
};

QTEST_MAIN(TestRegisterLeaves)
#include "tst_registerleaves.moc"
