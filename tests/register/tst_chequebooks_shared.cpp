// Cheque books on the shared register: an administrator sets up an account, buys a book and voids
// a blank leaf through the panels; a cashier sees them but may do none of it, neither through the
// panels nor past them.
#include "app/Forms.h"
#include "app/MainWindow.h"
#include "common/Error.h"
#include "register/ChequeBookPanel.h"
#include "register/ChequeDialogs.h"
#include "settings/AccountPanel.h"
#include "store/ChequeBooks.h"
#include "store/DataModule.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/SharedRegister.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Zt_typro;

namespace
{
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

void signIn(SharedRegisterFixture& f, const QString& user)
{
    D_M->useSharedServer(f.connection(), user, SharedRegisterFixture::password(user));
    Frm_main->show();
    Frm_main->applyRights();
}
} // namespace

class TestChequeBooksShared : public QObject
{
    Q_OBJECT

private slots:
    void onlyAnAdministratorBuysBooksAndVoidsBlankLeaves()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("QUILLMATE_PG_HOST"), "no cluster given (CTest fixture pg)");
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        {
            ScriptedPrompter ask;
            FormsFixture forms;
            signIn(f, f.admin());
            AccountPanel* accounts = Frm_main->Panel_zh;
            ChequeBookPanel* books = Frm_main->Panel_zpb;
            Frm_main->mnuyhzh->trigger();
            QVERIFY(accounts->Button_zh_xz->isEnabled());
            accounts->Edit_zh_mc->setText(QStringLiteral("基本户"));
            accounts->Edit_zh_fkhmc->setText(QStringLiteral("工商银行"));
            accounts->Edit_zh_cprzh->setText(QStringLiteral("0200001009"));
            accounts->Button_zh_xz->click();
            QCOMPARE(accounts->Grid_zh->rowCount(), 1);

            Frm_main->mnuzpb->trigger();
            QVERIFY(books->Button_zpb_gr->isEnabled() && books->Button_zpyz_zf->isEnabled());
            books->Edit_zpb_qs->setText(QStringLiteral("00012301"));
            books->Edit_zpb_zz->setText(QStringLiteral("00012325"));
            ask.confirmAnswers.enqueue(true);
            books->Button_zpb_gr->click();
            QCOMPARE(ask.ofKind(QStringLiteral("error")).size(), 0);
            QCOMPARE(books->Grid_zpb->rowCount(), 1);
            QCOMPARE(books->Grid_zpb->item(0, 9)->text(), f.admin());

            whenModal([](QWidget* modal) {
                auto* dialog = qobject_cast<TFrm_zf*>(modal);
                QVERIFY(dialog);
                dialog->ComboBox_zfyy->setCurrentText(QStringLiteral("被盗"));
                dialog->Memo_zfyy->setPlainText(QStringLiteral("保险柜被撬"));
                dialog->Button_zf_qd->click();
            });
            books->Grid_zpyz->setCurrentCell(2, 0);
            books->Button_zpyz_zf->click();
            QCOMPARE(ask.ofKind(QStringLiteral("error")).size(), 0);
            QCOMPARE(books->Grid_zpyz->item(2, 1)->text(), QStringLiteral("遗失"));
            QCOMPARE(books->Grid_zpyz->item(2, 3)->text(), f.admin());
            QCOMPARE(books->Grid_zpyz->item(2, 6)->text(), QStringLiteral("被盗：保险柜被撬"));
            // No leaf is written on yet: the two below the lost one are no gaps.
            QCOMPARE(books->Grid_zpb->item(0, 6)->text(), QStringLiteral("0")); // 缺号
        }
        {
            ScriptedPrompter ask;
            FormsFixture forms;
            signIn(f, f.cashier());
            AccountPanel* accounts = Frm_main->Panel_zh;
            ChequeBookPanel* books = Frm_main->Panel_zpb;
            Frm_main->mnuyhzh->trigger();
            QCOMPARE(accounts->Grid_zh->rowCount(), 1);
            for (QWidget* w : std::initializer_list<QWidget*>{accounts->Button_zh_xz, accounts->Button_zh_bc,
                                                              accounts->Button_zh_mr, accounts->Edit_zh_cprzh})
                QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
            Frm_main->mnuzpb->trigger();
            QCOMPARE(books->Grid_zpb->rowCount(), 1);
            QCOMPARE(books->Grid_zpyz->item(2, 1)->text(), QStringLiteral("遗失"));
            QVERIFY(!books->Button_zpb_gr->isEnabled());
            QVERIFY(!books->Button_zpyz_zf->isEnabled());
            QVERIFY(books->Button_zpb_gr->toolTip().contains(QStringLiteral("quillmate_admin")));

            // Past the panel, the server refuses as well.
            const qint64 zhid = BankAccounts(*D_M).value(0).zhid;
            QVERIFY_THROWS_EXCEPTION(AppError,
                                     BuyChequeBook(*D_M, zhid, QStringLiteral("现金"), QStringLiteral("00050001"),
                                                   QStringLiteral("00050025"), QDate(2026, 3, 16)));
            QVERIFY_THROWS_EXCEPTION(AppError,
                                     VoidBlankLeaf(*D_M, ChequeBooks(*D_M).value(0), QStringLiteral("00012310"), false,
                                                   QStringLiteral("损坏")));
            QCOMPARE(ChequeBooks(*D_M).size(), 1);
            QCOMPARE(CountBook(*D_M, ChequeBooks(*D_M).value(0)).voided, 1);
        }
    }
};

QTEST_MAIN(TestChequeBooksShared)
#include "tst_chequebooks_shared.moc"
