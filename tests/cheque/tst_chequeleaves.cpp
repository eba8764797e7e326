// The cheque screen on a register with bank accounts and cheque books: the next blank leaf is
// proposed, a skipped leaf, a number outside every book and a number of the other type's book are
// asked about, a voided blank leaf is never written on, and every leaf is accounted for.
#include "cheque/PrintCheque.h"
#include "store/ChequeBooks.h"
#include "store/ChequeHistory.h"
#include "store/ChequeStore.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "tests/cheque/ChequeFixture.h"

#include <QSqlQuery>

using namespace Zt_typro;

namespace
{
const QString kBank = QStringLiteral("中国工商银行上海分行");
const QString kNumber = QStringLiteral("1001 2345 6789");

struct LeafFixture : ChequeFixture
{
    LeafFixture()
        : ChequeFixture(QDate(2026, 12, 12))
    {
    }

    // An account with a transfer book 00012301-00012325 and a cash book 00050001-00050010; the
    // cheque screen opened again to read them.
    void buyBooks()
    {
        zhid = AddBankAccount(*D_M, {0, QStringLiteral("基本户"), kBank, kNumber, true});
        transfer = BuyChequeBook(*D_M, zhid, QStringLiteral("转帐"), QStringLiteral("00012301"),
                                 QStringLiteral("00012325"), Today());
        cash = BuyChequeBook(*D_M, zhid, QStringLiteral("现金"), QStringLiteral("00050001"), QStringLiteral("00050010"),
                             Today());
        reopen();
    }
    void reopen() { Frm_main->findChild<QAction*>(QStringLiteral("mnuzpbj"))->trigger(); }

    // Types payee, amount and purpose, leaving the number as the screen holds it.
    void type(const QString& payee, const QString& amount)
    {
        screen->CB_skr->setEditText(payee);
        screen->Edit_je->setFocus();
        screen->Edit_je->clear();
        QTest::keyClicks(screen->Edit_je, amount);
        screen->Edit_yt->setFocus();
        screen->Edit_yt->setText(QStringLiteral("货款"));
    }

    // 票据打印, then the type chosen in the type panel as a clerk does, then 确 定.
    void print(const QString& kind)
    {
        screen->Button_pjdy->click();
        QVERIFY(screen->Panel_zplx->isVisible());
        (kind == QStringLiteral("现金") ? screen->RadioButton_xj : screen->RadioButton_zz)->setChecked(true);
        screen->Button_qd->click();
    }

    // The number, book and state of every cheque stored, in order.
    QStringList stored()
    {
        QStringList out;
        QSqlQuery q = sql(QStringLiteral("select zp.ph, coalesce(zpyz.zpbid, 0), " CHEQUE_STATE_SQL " from zp"
                                         " left join zpyz on zpyz.zpid = zp.rowid order by zp.rowid"));
        while (q.next())
            out << QStringLiteral("%1/%2/%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return out;
    }

    QStringList questionsContaining(const QString& part) const
    {
        QStringList found;
        for (const auto& q : prompter.questions)
            if (q.text.contains(part))
                found << q.text;
        return found;
    }

    qint64 zhid = 0;
    qint64 transfer = 0;
    qint64 cash = 0;
};

QString counts(const BookCounts& c)
{
    return QStringLiteral("used %1 voided %2 blanks %3 gaps %4 last %5 %6")
        .arg(c.used)
        .arg(c.voided)
        .arg(c.blanks)
        .arg(c.gaps)
        .arg(c.lastUsed, c.state());
}
} // namespace

class TestChequeLeaves : public QObject
{
    Q_OBJECT

private slots:
    void init() { QFile::remove(QStringLiteral("pjzp.pdp")); }

    // A day of a clerk with a bought book: numbers proposed, one typed that skips leaves, a blank
    // leaf voided and one lost, a cash cheque typed on a transfer leaf, one kept unprinted and one
    // printed again; every leaf of the book accounted for.
    void everyLeafIsAccountedFor()
    {
        LeafFixture f;
        f.buyBooks();
        QVERIFY(f.screen->ComboBox_zh->isVisible());
        QCOMPARE(f.screen->Panel_fkhmc->text(), kBank);
        QCOMPARE(f.screen->Panel_cprzh->text(), kNumber);
        QCOMPARE(f.screen->E_ph->text(), QStringLiteral("00012301"));
        // The number is there: the payee is typed first.
        QCOMPARE(QApplication::focusWidget(), f.screen->CB_skr);

        // Five cheques without typing a number.
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(f.screen->E_ph->text(), QStringLiteral("0001230%1").arg(i));
            f.type(QStringLiteral("华东机械有限公司"), QStringLiteral("%1.00").arg(i * 100));
            f.prompter.confirmAnswers.enqueue(true);
            f.print(QStringLiteral("转帐"));
        }
        QCOMPARE(f.screen->E_ph->text(), QStringLiteral("00012306"));
        // Nothing asked about the leaves.
        QCOMPARE(f.questionsContaining(QStringLiteral("是否现在开始打印")).size(), 5);
        QCOMPARE(f.questionsContaining(QStringLiteral("支票簿")), QStringList());

        // A number typed four leaves on: asked, the skipped leaves named.
        f.screen->E_ph->setText(QStringLiteral("00012310"));
        f.type(QStringLiteral("江南纺织厂"), QStringLiteral("66.00"));
        f.prompter.confirmAnswers.enqueue(true);
        f.prompter.confirmAnswers.enqueue(true);
        f.print(QStringLiteral("转帐"));
        QCOMPARE(f.questionsContaining(QStringLiteral("跳过了")),
                 QStringList{QStringLiteral("跳过了 4 张空白支票 (00012306 至 00012309)，仍然用票号 00012310 打印?")});
        for (const auto& q : f.prompter.questions)
            if (q.text.contains(QStringLiteral("跳过了")))
                QVERIFY(q.defaultNo);
        // The lowest blank leaf above the last used is next; the skipped ones stay blank.
        QCOMPARE(f.screen->E_ph->text(), QStringLiteral("00012311"));

        // A blank leaf spoilt and one lost: the spoilt one is refused when typed.
        const ChequeBook book = StoredBook(*D_M, f.transfer);
        VoidBlankLeaf(*D_M, book, QStringLiteral("00012307"), false, QStringLiteral("损坏：卡纸撕破"));
        VoidBlankLeaf(*D_M, book, QStringLiteral("00012308"), true, QStringLiteral("遗失"));
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 VoidBlankLeaf(*D_M, book, QStringLiteral("00012302"), false, QStringLiteral("损坏")));
        const int rowsBefore = f.count(QStringLiteral("select count(*) from zp"));
        f.screen->E_ph->setText(QStringLiteral("00012307"));
        f.type(QStringLiteral("江南纺织厂"), QStringLiteral("77.00"));
        f.prompter.confirmAnswers.enqueue(true);
        f.print(QStringLiteral("转帐"));
        QVERIFY2(f.prompter.last().text.contains(QStringLiteral("已经作废或遗失的空白支票")),
                 qPrintable(f.prompter.last().text));
        QCOMPARE(f.count(QStringLiteral("select count(*) from zp")), rowsBefore);
        f.prompter.confirmAnswers.clear();

        // A cash cheque typed with a transfer leaf: the cash book's next leaf is offered and taken.
        f.screen->E_ph->setText(QStringLiteral("00012311"));
        f.prompter.confirmAnswers.enqueue(true);
        f.prompter.confirmAnswers.enqueue(true);
        f.print(QStringLiteral("现金"));
        QCOMPARE(f.questionsContaining(QStringLiteral("是否改用现金支票簿")).size(), 1);
        QVERIFY(
            f.questionsContaining(QStringLiteral("是否改用现金支票簿")).first().contains(QStringLiteral("00050001")));

        // A cheque whose preview is closed without printing, kept as not printed.
        QCOMPARE(f.screen->E_ph->text(), QStringLiteral("00012311"));
        f.type(QStringLiteral("北方钢铁公司"), QStringLiteral("12.00"));
        f.prompter.confirmAnswers.enqueue(true);
        f.prompter.confirmAnswers.enqueue(true);
        f.prompter.previewAnswers.enqueue(PreviewResult{});
        f.print(QStringLiteral("转帐"));
        // The first cheque printed again, on the same leaf (the paper jammed before it printed).
        f.prompter.yesNoCancelAnswers.enqueue(YesNoCancel::No);
        const qint64 first = f.count(QStringLiteral("select rowid from zp where ph = '00012301'"));
        QVERIFY(ReprintCheque(Frm_main, first));

        QCOMPARE(f.stored(), (QStringList{
                                 QStringLiteral("00012301/%1/已重打").arg(f.transfer),
                                 QStringLiteral("00012302/%1/已打印").arg(f.transfer),
                                 QStringLiteral("00012303/%1/已打印").arg(f.transfer),
                                 QStringLiteral("00012304/%1/已打印").arg(f.transfer),
                                 QStringLiteral("00012305/%1/已打印").arg(f.transfer),
                                 QStringLiteral("00012310/%1/已打印").arg(f.transfer),
                                 QStringLiteral("00012307/%1/作废").arg(f.transfer),
                                 QStringLiteral("00012308/%1/遗失").arg(f.transfer),
                                 QStringLiteral("00050001/%1/已打印").arg(f.cash),
                                 QStringLiteral("00012311/%1/未打印").arg(f.transfer),
                             }));
        QCOMPARE(counts(CountBook(*D_M, book)), QStringLiteral("used 7 voided 2 blanks 16 gaps 2 last 00012311 在用"));
        QCOMPARE(counts(CountBook(*D_M, StoredBook(*D_M, f.cash))),
                 QStringLiteral("used 1 voided 0 blanks 9 gaps 0 last 00050001 在用"));
        const QList<BookLeaf> leaves = BookLeaves(*D_M, book);
        QCOMPARE(leaves.size(), 25);
        QStringList states;
        for (int i : {0, 1, 5, 6, 7, 10, 11})
            states << leaves.at(i).number + QLatin1Char(' ') + leaves.at(i).state;
        QCOMPARE(states, (QStringList{"00012301 已重打", "00012302 已打印", "00012306 空白", "00012307 作废",
                                      "00012308 遗失", "00012311 未打印", "00012312 空白"}));
        QCOMPARE(leaves.at(6).reason, QStringLiteral("损坏：卡纸撕破"));
        QCOMPARE(leaves.at(1).payee, QStringLiteral("华东机械有限公司"));
        QCOMPARE(leaves.at(7).byOperator, OperatorName());
        // The register's history of the lost leaf: one event, added like any other.
        const QList<ChequeHistoryEntry> lost = ChequeHistory(*D_M, leaves.at(7).zpid);
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost.first().event, QStringLiteral("遗失"));
    }

    // A number outside every book of the account is asked about once and, confirmed, printed as
    // before, on the account and in no book; declined, nothing is stored.
    void aNumberOutsideEveryBookIsAskedOnce()
    {
        LeafFixture f;
        f.buyBooks();
        f.screen->E_ph->setText(QStringLiteral("99990001"));
        f.type(QStringLiteral("华东机械有限公司"), QStringLiteral("5.00"));
        f.print(QStringLiteral("转帐")); // declined: No is the default
        QCOMPARE(f.count(QStringLiteral("select count(*) from zp")), 0);
        QCOMPARE(f.screen->E_ph->text(), QStringLiteral("99990001"));
        f.prompter.questions.clear();
        f.prompter.confirmAnswers.enqueue(true);
        f.prompter.confirmAnswers.enqueue(true);
        f.print(QStringLiteral("转帐"));
        QCOMPARE(f.questionsContaining(QStringLiteral("不在本账户的任何支票簿中")),
                 QStringList{QStringLiteral("票号 99990001 不在本账户的任何支票簿中，仍然打印?")});
        QCOMPARE(f.prompter.previews, 1);
        QCOMPARE(f.stored(), QStringList{QStringLiteral("99990001/0/已打印")});
        QCOMPARE(f.count(QStringLiteral("select count(*) from zpyz where zhid = %1 and zpbid is null").arg(f.zhid)), 1);
        // The leaf proposed next is still the book's first.
        QCOMPARE(f.screen->E_ph->text(), QStringLiteral("00012301"));
    }

    // Another copy of the program takes the leaf proposed while the clerk reads the confirmation:
    // the cheque goes on the next blank leaf, and the clerk is told which to load.
    void aLeafTakenMeanwhileGivesTheNextBlank()
    {
        LeafFixture f;
        f.buyBooks();
        f.type(QStringLiteral("华东机械有限公司"), QStringLiteral("5.00"));
        TD_M other;
        f.prompter.onConfirm = [&](const QString&) {
            ChequeValues c;
            c.ph = QStringLiteral("00012301");
            c.skr = QStringLiteral("另一个出纳的收款人");
            c.je = QStringLiteral("1.00");
            c.nian = QStringLiteral("2026");
            c.yue = QStringLiteral("12");
            c.ri = QStringLiteral("12");
            c.rq = QDate(2026, 12, 12);
            c.hkfs = QStringLiteral("转帐");
            c.zhid = f.zhid;
            c.zpbid = f.transfer;
            StoreChequeOnLeaf(other, c, {});
            other.closeConnection();
            f.prompter.onConfirm = nullptr;
        };
        f.prompter.confirmAnswers.enqueue(true);
        f.print(QStringLiteral("转帐"));
        QVERIFY2(f.prompter.ofKind(QStringLiteral("inform")).size() == 1, qPrintable(f.prompter.last().text));
        QCOMPARE(
            f.prompter.ofKind(QStringLiteral("inform")).first().text,
            QStringLiteral("票号 00012301 的空白支票刚被另一个操作员用了，这张支票已登记为下一张空白支票 00012302。\n"
                           "请在打印机中放入票号 00012302 的支票。"));
        QCOMPARE(f.stored(), (QStringList{QStringLiteral("00012301/%1/未打印").arg(f.transfer),
                                          QStringLiteral("00012302/%1/已打印").arg(f.transfer)}));
        QCOMPARE(f.screen->E_ph->text(), QStringLiteral("00012303"));
    }

    // A register without accounts works as before; with one account and no book the account is
    // used without being shown or asked about.
    void withoutBooksNothingChanges()
    {
        WriteOrgDetails(QStringLiteral("某公司"), QStringLiteral("6222 0001"), QStringLiteral("工商银行某支行"));
        LeafFixture f;
        f.reopen();
        QVERIFY(!f.screen->ComboBox_zh->isVisible());
        QCOMPARE(f.screen->E_ph->text(), QString());
        QCOMPARE(f.screen->Panel_fkhmc->text(), QStringLiteral("工商银行某支行"));
        f.screen->E_ph->setText(QStringLiteral("10000001"));
        f.type(QStringLiteral("华东机械有限公司"), QStringLiteral("5.00"));
        f.prompter.confirmAnswers.enqueue(true);
        f.print(QStringLiteral("转帐"));
        QCOMPARE(f.prompter.previews, 1);
        QCOMPARE(f.questionsContaining(QStringLiteral("票号")), QStringList());
        QCOMPARE(f.count(QStringLiteral("select count(*) from zpyz")), 0);

        const qint64 zhid = AddBankAccount(*D_M, {0, QStringLiteral("一般户"), kBank, kNumber, false});
        f.reopen();
        QVERIFY(!f.screen->ComboBox_zh->isVisible());
        QCOMPARE(f.screen->Panel_cprzh->text(), kNumber);
        QCOMPARE(f.screen->E_ph->text(), QString());
        f.screen->E_ph->setText(QStringLiteral("10000002"));
        f.type(QStringLiteral("华东机械有限公司"), QStringLiteral("6.00"));
        f.prompter.questions.clear();
        f.prompter.confirmAnswers.enqueue(true);
        f.print(QStringLiteral("转帐"));
        QCOMPARE(f.prompter.previews, 2);
        QCOMPARE(f.questionsContaining(QStringLiteral("票号")), QStringList());
        QCOMPARE(f.count(QStringLiteral("select count(*) from zpyz where zhid = %1 and zpbid is null").arg(zhid)), 1);
        // A second account: the choice shows, the default chosen.
        AddBankAccount(*D_M, {0, QStringLiteral("基本户"), QStringLiteral("农业银行"), QStringLiteral("9"), false});
        f.reopen();
        QVERIFY(f.screen->ComboBox_zh->isVisible());
        QCOMPARE(f.screen->accountId(), zhid);
        f.screen->ComboBox_zh->setCurrentIndex(1);
        QCOMPARE(f.screen->Panel_fkhmc->text(), QStringLiteral("农业银行"));
    }
};

QTEST_MAIN(TestChequeLeaves)
#include "tst_chequeleaves.moc"
