// Bank accounts and cheque books through the real panels: accounts added, changed and made
// default (an account in use keeps its bank and number), a book bought through Panel_zpb with its
// counts and leaves, the ranges refused, and a blank leaf voided or recorded lost through Frm_zf,
// the gaps it leaves marked.
#include "register/ChequeBookPanel.h"
#include "register/ChequeDialogs.h"
#include "settings/AccountPanel.h"
#include "store/ChequeHistory.h"
#include "tests/register/RegisterFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

using namespace Zt_typro;

namespace
{
const QDate kDay(2026, 3, 16);

// Runs action once the next modal dialog is up.
void whenModal(const std::function<void(QWidget*)>& action)
{
    QTimer::singleShot(0, Frm_main, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal)
            action(modal);
        else
            whenModal(action);
    });
}

QStringList rowOf(const QTableWidget* grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells;
}

// Answers the void dialog: the reason chosen in the list and the text typed.
void answerVoid(const QString& choice, const QString& text, QString* title = nullptr)
{
    whenModal([=](QWidget* modal) {
        auto* dialog = qobject_cast<TFrm_zf*>(modal);
        QVERIFY(dialog);
        if (title)
            *title = dialog->windowTitle();
        dialog->ComboBox_zfyy->setCurrentIndex(dialog->ComboBox_zfyy->findText(choice));
        dialog->Memo_zfyy->setPlainText(text);
        dialog->Button_zf_qd->click();
    });
}

struct BooksFixture
{
    BooksFixture()
    {
        SetToday(kDay);
        Frm_main->show();
        Frm_main->activateWindow();
        if (!QTest::qWaitForWindowActive(Frm_main))
            qWarning("the main window did not become active");
    }

    void trigger(const char* name)
    {
        QAction* item = Frm_main->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY2(item && item->isEnabled(), name);
        item->trigger();
    }

    void addAccount(const QString& name, const QString& bank, const QString& number)
    {
        accounts->Edit_zh_mc->setText(name);
        accounts->Edit_zh_fkhmc->setText(bank);
        accounts->Edit_zh_cprzh->setText(number);
        accounts->Button_zh_xz->click();
    }

    /// Types a book into the buying fields and presses "购入", answering the confirmation.
    void buy(const QString& kind, const QString& first, const QString& last, bool yes = true)
    {
        books->ComboBox_zpb_lx->setCurrentText(kind);
        books->Edit_zpb_qs->clear();
        QTest::keyClicks(books->Edit_zpb_qs, first);
        books->Edit_zpb_zz->setText(last);
        ask.confirmAnswers.enqueue(yes);
        books->Button_zpb_gr->click();
    }

    /// Chooses a leaf of the first book and presses "作废空白".
    void voidLeaf(int row)
    {
        books->Grid_zpb->setCurrentCell(0, 0);
        books->Grid_zpyz->setCurrentCell(row, 0);
        books->Button_zpyz_zf->click();
    }

    int count(const QString& statement) const
    {
        QSqlQuery q(QSqlDatabase::database(D_M->connectionName()));
        return q.exec(statement) && q.next() ? q.value(0).toInt() : -1;
    }

    FormsFixture forms;
    ScriptedPrompter ask;
    AccountPanel* accounts = Frm_main->Panel_zh;
    ChequeBookPanel* books = Frm_main->Panel_zpb;
};

// Sets up the account 基本户 and a transfer book 00012301–00012325 through the panels.
void accountAndBook(BooksFixture& f)
{
    f.trigger("mnuyhzh");
    f.addAccount(QStringLiteral("基本户"), QStringLiteral("工商银行北京分行"), QStringLiteral("0200001009"));
    f.trigger("mnuzpb");
    f.buy(QStringLiteral("转帐"), QStringLiteral("00012301"), QStringLiteral("00012325"));
    QCOMPARE(f.ask.ofKind(QStringLiteral("error")).size(), 0);
    QCOMPARE(f.books->Grid_zpb->rowCount(), 1);
}
} // namespace

class TestChequeBooks : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { SetToday(QDate()); }

    void noAccount_thePanelSaysWhereToSetOneUp()
    {
        BooksFixture f;
        f.trigger("mnuzpb");
        QVERIFY(f.books->isVisible());
        QCOMPARE(f.books->titleLabel()->text(), QStringLiteral("支票簿"));
        QVERIFY(f.books->Label_zpb_sm->isVisible());
        QVERIFY(f.books->Label_zpb_sm->text().contains(QStringLiteral("系统设置 → 银行账户")));
        QCOMPARE(f.books->ComboBox_zpb_zh->count(), 0);
        f.books->Edit_zpb_qs->setText(QStringLiteral("00012301"));
        f.books->Edit_zpb_zz->setText(QStringLiteral("00012325"));
        f.books->Button_zpb_gr->click();
        QCOMPARE(f.ask.last().kind, QStringLiteral("inform"));
        QVERIFY(f.ask.last().text.contains(QStringLiteral("系统设置 → 银行账户")));
        f.books->Button_zpyz_zf->click();
        QCOMPARE(f.ask.last().kind, QStringLiteral("inform"));
        QCOMPARE(f.ask.ofKind(QStringLiteral("confirm")).size(), 0);
        QCOMPARE(f.count(QStringLiteral("select count(*) from zpb")), 0);

        // An account set up meanwhile shows at once, and the line goes.
        f.trigger("mnuyhzh");
        f.addAccount(QStringLiteral("基本户"), QStringLiteral("工商银行"), QStringLiteral("0200001009"));
        QCOMPARE(f.books->ComboBox_zpb_zh->count(), 1);
        QVERIFY(!f.books->Label_zpb_sm->isVisible());
    }

    void accounts_addedChangedMadeDefault_anAccountInUseKeepsItsBank()
    {
        BooksFixture f;
        f.trigger("mnuyhzh");
        QVERIFY(f.accounts->isVisible());
        QCOMPARE(f.accounts->titleLabel()->text(), QStringLiteral("银行账户"));
        QCOMPARE(Frm_main->mnuyhzh->text(), QStringLiteral("银行账户(&A)"));
        QTableWidget* grid = f.accounts->Grid_zh;

        // A name is required.
        f.addAccount(QStringLiteral("  "), QStringLiteral("工商银行"), QStringLiteral("0200001009"));
        QCOMPARE(f.ask.last().kind, QStringLiteral("error"));
        QCOMPARE(grid->rowCount(), 0);

        // The first account is the default.
        f.addAccount(QStringLiteral("基本户"), QStringLiteral("工商银行北京分行"), QStringLiteral("0200001009"));
        f.addAccount(QStringLiteral("一般户"), QStringLiteral("建设银行"), QStringLiteral("1100 2233"));
        QCOMPARE(f.ask.ofKind(QStringLiteral("error")).size(), 1);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(rowOf(grid, 0), (QStringList{"基本户", "工商银行北京分行", "0200001009", "默认"}));
        QCOMPARE(rowOf(grid, 1), (QStringList{"一般户", "建设银行", "1100 2233", ""}));
        // The one just added stays chosen, its fields shown.
        QCOMPARE(grid->currentRow(), 1);

        // Made default, it comes first.
        f.accounts->Button_zh_mr->click();
        QCOMPARE(rowOf(grid, 0), (QStringList{"一般户", "建设银行", "1100 2233", "默认"}));
        QCOMPARE(rowOf(grid, 1), (QStringList{"基本户", "工商银行北京分行", "0200001009", ""}));
        QCOMPARE(f.count(QStringLiteral("select count(*) from zh where mr = 1")), 1);

        // Changed while nothing draws on it: every field.
        grid->setCurrentCell(1, 0);
        QCOMPARE(f.accounts->Edit_zh_fkhmc->text(), QStringLiteral("工商银行北京分行"));
        f.accounts->Edit_zh_fkhmc->setText(QStringLiteral("工商银行北京西城支行"));
        f.accounts->Button_zh_bc->click();
        QCOMPARE(rowOf(grid, 1), (QStringList{"基本户", "工商银行北京西城支行", "0200001009", ""}));

        // With a book bought on it, its bank and number stay; its name may change.
        f.trigger("mnuzpb");
        f.books->ComboBox_zpb_zh->setCurrentText(QStringLiteral("基本户"));
        f.buy(QStringLiteral("转帐"), QStringLiteral("00012301"), QStringLiteral("00012325"));
        QCOMPARE(rowOf(f.books->Grid_zpb, 0).value(0), QStringLiteral("基本户"));
        f.trigger("mnuyhzh");
        grid->setCurrentCell(1, 0);
        f.accounts->Edit_zh_cprzh->setText(QStringLiteral("0200009999"));
        f.accounts->Button_zh_bc->click();
        QCOMPARE(f.ask.last().kind, QStringLiteral("error"));
        QVERIFY2(f.ask.last().text.contains(QStringLiteral("不能再改")), qPrintable(f.ask.last().text));
        QCOMPARE(f.count(QStringLiteral("select count(*) from zh where cprzh = '0200001009'")), 1);
        // The refused text stays in the field for the clerk to put right.
        QCOMPARE(f.accounts->Edit_zh_cprzh->text(), QStringLiteral("0200009999"));
        f.accounts->Edit_zh_cprzh->setText(QStringLiteral("0200001009"));
        f.accounts->Edit_zh_mc->setText(QStringLiteral("基本存款户"));
        f.accounts->Button_zh_bc->click();
        QCOMPARE(f.ask.ofKind(QStringLiteral("error")).size(), 2);
        QCOMPARE(rowOf(grid, 1), (QStringList{"基本存款户", "工商银行北京西城支行", "0200001009", ""}));
        // The books' list follows the new name.
        QCOMPARE(rowOf(f.books->Grid_zpb, 0).value(0), QStringLiteral("基本存款户"));
    }

    void buyBook_listsTheBookWithItsCountsAndEveryLeaf()
    {
        BooksFixture f;
        f.trigger("mnuyhzh");
        f.addAccount(QStringLiteral("基本户"), QStringLiteral("工商银行北京分行"), QStringLiteral("0200001009"));
        f.trigger("mnuzpb");
        QVERIFY(!f.books->Label_zpb_sm->isVisible());
        QCOMPARE(f.books->DateTimePicker_zpb_gmrq->date(), kDay);
        QCOMPARE(f.books->ComboBox_zpb_lx->count(), 2);

        // The first number proposes the last of 25 leaves, of its width; a last number the clerk
        // typed is kept.
        QTest::keyClicks(f.books->Edit_zpb_qs, QStringLiteral("00012301"));
        QCOMPARE(f.books->Edit_zpb_zz->text(), QStringLiteral("00012325"));
        f.books->Edit_zpb_zz->setText(QStringLiteral("00012350"));
        QTest::keyClick(f.books->Edit_zpb_qs, Qt::Key_Backspace);
        QTest::keyClicks(f.books->Edit_zpb_qs, QStringLiteral("2"));
        QCOMPARE(f.books->Edit_zpb_zz->text(), QStringLiteral("00012350"));

        // Answered No, nothing is stored.
        f.buy(QStringLiteral("转帐"), QStringLiteral("00012301"), QStringLiteral("00012325"), false);
        QCOMPARE(f.count(QStringLiteral("select count(*) from zpb")), 0);
        const QString question = f.ask.last().text;
        for (const char* part : {"基本户", "转帐支票", "00012301 至 00012325", "共 25 张", "2026-03-16"})
            QVERIFY2(question.contains(QString::fromUtf8(part)), qPrintable(question));

        f.buy(QStringLiteral("转帐"), QStringLiteral("00012301"), QStringLiteral("00012325"));
        QCOMPARE(f.ask.ofKind(QStringLiteral("error")).size(), 0);
        QCOMPARE(f.books->Grid_zpb->rowCount(), 1);
        QCOMPARE(rowOf(f.books->Grid_zpb, 0), (QStringList{"基本户", "转帐", "00012301 至 00012325", "0", "0", "25",
                                                           "0", "在用", "2026-03-16", OperatorName()}));
        QCOMPARE(f.books->Grid_zpyz->rowCount(), 25);
        QCOMPARE(rowOf(f.books->Grid_zpyz, 0), (QStringList{"00012301", "空白", "", "", "", "", ""}));
        QCOMPARE(rowOf(f.books->Grid_zpyz, 24).value(0), QStringLiteral("00012325"));
        QVERIFY(f.books->Edit_zpb_qs->text().isEmpty());

        // A cash book of the same numbers on another account is a book of its own.
        f.trigger("mnuyhzh");
        f.addAccount(QStringLiteral("一般户"), QStringLiteral("建设银行"), QStringLiteral("1100"));
        f.trigger("mnuzpb");
        f.books->ComboBox_zpb_zh->setCurrentText(QStringLiteral("一般户"));
        f.buy(QStringLiteral("现金"), QStringLiteral("00012301"), QStringLiteral("00012310"));
        QCOMPARE(f.ask.ofKind(QStringLiteral("error")).size(), 0);
        QCOMPARE(f.books->Grid_zpb->rowCount(), 2);
        QCOMPARE(rowOf(f.books->Grid_zpb, 1).mid(0, 6),
                 (QStringList{"一般户", "现金", "00012301 至 00012310", "0", "0", "10"}));
    }

    void refusedRanges_storeNothing_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<bool>("asked"); // the range is good enough to be asked about
        QTest::addColumn<QString>("says");
        QTest::newRow("overlaps the account's book") << "00012320"
                                                     << "00012344" << true << "相同的号码";
        QTest::newRow("widths differ") << "0012301"
                                       << "00012325" << false << "位数不同";
        QTest::newRow("not digits") << "A0012301"
                                    << "A0012325" << false << "只能由数字组成";
        QTest::newRow("empty") << ""
                               << "" << false << "只能由数字组成";
        QTest::newRow("more than 1000 leaves") << "00020000"
                                               << "00021000" << false << "最多 1000 张";
        QTest::newRow("last before first") << "00020025"
                                           << "00020001" << false << "小于起始号码";
    }

    void refusedRanges_storeNothing()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(bool, asked);
        QFETCH(QString, says);
        BooksFixture f;
        accountAndBook(f);
        const int confirms = int(f.ask.ofKind(QStringLiteral("confirm")).size());
        f.buy(QStringLiteral("现金"), first, last);
        QCOMPARE(f.ask.last().kind, QStringLiteral("error"));
        QVERIFY2(f.ask.last().text.contains(says), qPrintable(f.ask.last().text));
        QCOMPARE(f.ask.ofKind(QStringLiteral("confirm")).size(), confirms + (asked ? 1 : 0));
        QCOMPARE(f.count(QStringLiteral("select count(*) from zpb")), 1);
        QCOMPARE(f.books->Grid_zpb->rowCount(), 1);
    }

    void voidBlankLeaf_keepsItsReasonAndMarksTheGaps_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("reason");
        QTest::newRow("lost, with a text") << "遗失"
                                           << "  柜台丢失 "
                                           << "遗失"
                                           << "遗失：柜台丢失";
        QTest::newRow("stolen, no text") << "被盗"
                                         << ""
                                         << "遗失"
                                         << "被盗";
        QTest::newRow("spoilt, no text") << "损坏"
                                         << ""
                                         << "作废"
                                         << "损坏";
        QTest::newRow("a text alone") << ""
                                      << "打印机卡纸撕坏"
                                      << "作废"
                                      << "打印机卡纸撕坏";
    }

    void voidBlankLeaf_keepsItsReasonAndMarksTheGaps()
    {
        QFETCH(QString, choice);
        QFETCH(QString, text);
        QFETCH(QString, state);
        QFETCH(QString, reason);
        BooksFixture f;
        accountAndBook(f);
        QString title;
        answerVoid(choice, text, &title);
        f.voidLeaf(4);
        QCOMPARE(title, QStringLiteral("作废空白支票"));
        QCOMPARE(f.ask.ofKind(QStringLiteral("error")).size(), 0);

        const QStringList leaf = rowOf(f.books->Grid_zpyz, 4);
        QCOMPARE(leaf.value(0), QStringLiteral("00012305"));
        QCOMPARE(leaf.value(1), state);
        QCOMPARE(leaf.value(3), OperatorName());
        QCOMPARE(leaf.value(6), reason);
        QVERIFY(!leaf.value(2).isEmpty());
        QCOMPARE(f.count(QStringLiteral("select count(*) from zpls where sj = '%1' and sm = '%2'").arg(state, reason)),
                 1);
        // 已用, 作废, 空白, 缺号, 状态
        // A blank leaf voided ahead of the others makes no gaps: the four below it are still the
        // next leaves to write on, and none is marked.
        QCOMPARE(rowOf(f.books->Grid_zpb, 0).mid(3, 5), (QStringList{"0", "1", "24", "0", "在用"}));
        for (int row = 0; row < 25; ++row) {
            QTableWidgetItem* item = f.books->Grid_zpyz->item(row, 1);
            const bool gap = false;
            QCOMPARE(item->text(), row == 4 ? state : gap ? QStringLiteral("空白（缺号）") : QStringLiteral("空白"));
            QCOMPARE(item->toolTip().contains(QStringLiteral("缺号")), gap);
            QCOMPARE(item->background().style() != Qt::NoBrush, gap);
        }
    }

    void voidBlankLeaf_refusedForAWrittenLeafAndWithoutAReason()
    {
        BooksFixture f;
        accountAndBook(f);
        // Without a reason the dialog stays; cancelled, nothing is voided.
        bool refused = false;
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<TFrm_zf*>(modal);
            QVERIFY(dialog);
            dialog->Memo_zfyy->setPlainText(QStringLiteral("   "));
            dialog->Button_zf_qd->click();
            refused = dialog->isVisible() && f.ask.last().kind == QLatin1String("error");
            dialog->Button_zf_qx->click();
        });
        f.voidLeaf(0);
        QVERIFY(refused);
        QCOMPARE(f.count(QStringLiteral("select count(*) from zp")), 0);
        QCOMPARE(rowOf(f.books->Grid_zpb, 0).value(5), QStringLiteral("25"));

        // A leaf no longer blank is refused before any dialog.
        answerVoid(QStringLiteral("损坏"), QString());
        f.voidLeaf(0);
        QCOMPARE(f.books->Grid_zpyz->item(0, 1)->text(), QStringLiteral("作废"));
        const int questions = int(f.ask.questions.size());
        f.voidLeaf(0);
        QCOMPARE(f.ask.questions.size(), questions + 1);
        QCOMPARE(f.ask.last().kind, QStringLiteral("inform"));
        QVERIFY2(f.ask.last().text.contains(QStringLiteral("不是空白支票")), qPrintable(f.ask.last().text));
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(f.count(QStringLiteral("select count(*) from zp")), 1);
        QCOMPARE(rowOf(f.books->Grid_zpb, 0).mid(3, 4), (QStringList{"0", "1", "24", "0"}));
    }

    // The register's void of a printed cheque asks through the same dialog: the reason chosen and
    // the text typed are kept together.
    void voidPrintedCheque_keepsTheChosenReasonWithTheText()
    {
        RegisterFixture f;
        f.print(QDate(2005, 12, 24), QStringLiteral("10000003"), QStringLiteral("丙公司"), QStringLiteral("300"),
                QStringLiteral("材料"));
        f.openSearch();
        f.search(0, QStringLiteral("10000003"));
        f.result->DBGrid_cx->setCurrentIndex(f.result->DBGrid_cx->model()->index(0, 0));
        answerVoid(QStringLiteral("其他"), QStringLiteral("金额写错"));
        f.result->Button_zpcx_zf->click();
        QCOMPARE(f.column(6), QStringList{QStringLiteral("作废")});
        QSqlQuery q = f.cheque.sql(QStringLiteral("select sm from zpls where sj = '作废'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("其他：金额写错"));
    }
};

QTEST_MAIN(TestChequeBooks)
#include "tst_chequebooks.moc"
