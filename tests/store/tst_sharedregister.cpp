// The shared register on a real PostgreSQL server (the tests' own cluster): operators signing in,
// what each role may do in the program and on the server, four clerks printing at once, and a
// large local register moved in by the program's own command.
#include "app/BackupCommands.h"
#include "app/Forms.h"
#include "app/Login.h"
#include "app/MainWindow.h"
#include "cheque/ChequePanel.h"
#include "cheque/PrintCheque.h"
#include "common/Error.h"
#include "register/ResultPanel.h"
#include "store/ChequeBooks.h"
#include "store/ChequeHistory.h"
#include "store/ChequeStore.h"
#include "store/DataModule.h"
#include "store/RegisterChain.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/SharedStore.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/SharedRegister.h"
#include "tests/support/StoreHelpers.h"
#include "tests/support/TestEnv.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace Zt_typro;

namespace
{
// Runs sql on the data module's own connection (as the operator signed in); the server's text
// when it is refused, else empty.
QString refusal(TD_M& dm, const QString& sql)
{
    dm.ensureConnected();
    QSqlQuery q(QSqlDatabase::database(dm.connectionName(), false));
    return q.exec(sql) ? QString() : q.lastError().text();
}

// Every row of a table in row key order, each as its values joined.
QStringList tableRows(QSqlDatabase db, const QString& table, const QString& columns)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(columns, table)))
        return {QStringLiteral("error: ") + q.lastError().text()};
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

struct Tables
{
    const char* table;
    const char* columns;
};
const Tables kTables[] = {
    {"skr", "skrmc, zh, khh, cs"},
    {"zp", "ph, skr, je, yt, nian, yue, ri, fjxx, rq, hkfs"},
    {"zpls", "zpid, sj, sm, czy, fssj"},
    {"prn", "kjmc, kjx, kjy, win, kjyy, dy"},
};
} // namespace

class TestSharedRegister : public QObject
{
    Q_OBJECT

private:
    // Runs kClerks shared_clerk processes, kEach cheques each (extra arguments given to each),
    // as new operators of the cashier's role, all starting together; their names and outputs.
    void runClerks(SharedRegisterFixture& f, int kClerks, int kEach, const QStringList& extra, QStringList& clerks,
                   QStringList& outputs)
    {
        clerks.clear();
        outputs.clear();
        for (int i = 1; i <= kClerks; ++i) {
            const QString user = f.databaseName() + QStringLiteral("_clerk%1").arg(i);
            QVERIFY(f.ownerExec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2' IN ROLE quillmate_cashier")
                                    .arg(user, SharedRegisterFixture::password(user))));
            f.dropRoleAtEnd(user);
            clerks << user;
        }
        QList<QProcess*> processes;
        QList<QTemporaryDir*> homes;
        for (int i = 0; i < kClerks; ++i) {
            auto* home = new QTemporaryDir;
            auto* p = new QProcess;
            p->setWorkingDirectory(home->path());
            p->start(QStringLiteral(SHARED_CLERK),
                     QStringList{f.connection(), clerks.at(i), SharedRegisterFixture::password(clerks.at(i)),
                                 QString::number(i + 1), QString::number(kEach)} +
                         extra);
            processes << p;
            homes << home;
        }
        // All four signed in and ready, then off together.
        for (QProcess* p : processes) {
            QVERIFY(p->waitForStarted());
            while (!p->canReadLine() && p->state() == QProcess::Running)
                p->waitForReadyRead(1000);
            QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
        }
        for (QProcess* p : processes)
            p->write("go\n");
        for (QProcess* p : processes) {
            QVERIFY(p->waitForFinished(10 * 60 * 1000));
            outputs << QString::fromUtf8(p->readAllStandardOutput()) + QString::fromUtf8(p->readAllStandardError());
            QCOMPARE(p->exitCode(), 0);
        }
        qDeleteAll(processes);
        qDeleteAll(homes);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("QUILLMATE_PG_HOST"), "no cluster given (CTest fixture pg)");
    }

    void eachRoleMayDoWhatItsRightsAllow_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("print");
        QTest::addColumn<bool>("layouts");
        QTest::addColumn<bool>("voiding");
        QTest::newRow("cashier") << "cashier" << true << false << false;
        QTest::newRow("auditor") << "auditor" << false << false << false;
        QTest::newRow("admin") << "admin" << true << true << true;
    }

    void eachRoleMayDoWhatItsRightsAllow()
    {
        QFETCH(QString, role);
        QFETCH(bool, print);
        QFETCH(bool, layouts);
        QFETCH(bool, voiding);
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        // A cheque to work on, stored by the owner.
        QVERIFY(f.ownerExec(QStringLiteral("INSERT INTO zp (ph, skr, je, rq) VALUES ('10000001', '甲', '5.00', "
                                           "'2026-12-01')")));
        QVERIFY(f.ownerExec(QStringLiteral("INSERT INTO zpls (zpid, sj, fssj) SELECT rowid, '登记', '' FROM zp")));
        const QString user = role == QLatin1String("cashier")   ? f.cashier()
                             : role == QLatin1String("auditor") ? f.auditor()
                                                                : f.admin();

        ScriptedPrompter prompter;
        FormsFixture forms;
        D_M->useSharedServer(f.connection(), user, SharedRegisterFixture::password(user));
        const TD_M::Rights rights = D_M->rights();
        QCOMPARE(rights.print, print);
        QCOMPARE(rights.layouts, layouts);
        QCOMPARE(rights.voiding, voiding);

        // The program shows only what the role may do.
        Frm_main->applyRights();
        QCOMPARE(Frm_main->mnuzpbj->isVisible(), print);
        QCOMPARE(Frm_main->mnupzbj->isVisible(), print);
        QCOMPARE(Frm_main->mnuzpbj->isEnabled(), print);
        QCOMPARE(Frm_main->zz_prn_set->isVisible(), layouts);
        QCOMPARE(Frm_main->jzd_prn_set->isVisible(), layouts);
        QCOMPARE(Frm_main->Panel_zpcxjg->Button_zpcx_cd->isVisibleTo(Frm_main->Panel_zpcxjg), print);
        QCOMPARE(Frm_main->Panel_zpcxjg->Button_zpcx_zf->isVisibleTo(Frm_main->Panel_zpcxjg), voiding);
        QVERIFY(Frm_main->zpcx->isVisible());      // every role searches
        QVERIFY(!Frm_main->pass_set->isVisible()); // the program's own password plays no part

        // The server refuses the same, tried directly.
        struct Attempt
        {
            const char* sql;
            bool allowed;
        };
        const QList<Attempt> attempts = {
            {"SELECT count(*) FROM zp", true},
            // Cheques, events and payees go in through the register's functions alone.
            {"SELECT quillmate_add_payee('乙')", print},
            {"SELECT quillmate_set_payee_account('6222 0001', NULL, '乙')", print},
            {"UPDATE skr SET zh = '6222 0001' WHERE skrmc = '乙'", false},
            {"SELECT quillmate_add_cheque('10000002', '乙', '1.00', NULL, NULL, NULL, NULL, NULL, '2026-12-02', '转帐')",
             print},
            {"SELECT quillmate_add_event(rowid, '打印', NULL, NULL, NULL) FROM zp WHERE ph = '10000001'", print},
            {"UPDATE prn SET kjx = kjx + 1 WHERE win = 'zz'", layouts},
            {"SELECT quillmate_add_event(rowid, '作废', '测试', NULL, NULL) FROM zp WHERE ph = '10000001'", voiding},
            {"INSERT INTO skr (skrmc) VALUES ('丁')", false},
            {"UPDATE skr SET cs = cs + 1", false},
            {"INSERT INTO zp (ph, skr, je) VALUES ('10000003', '乙', '1.00')", false},
            {"INSERT INTO zpls (zpid, sj, fssj) SELECT rowid, '打印', '' FROM zp WHERE ph = '10000001'", false},
            {"UPDATE zpls SET sm = '改写'", false},
            {"DELETE FROM zpls", false},
            {"DELETE FROM zp", false},
            {"UPDATE zp SET je = '9999.00'", false},
            {"DELETE FROM prn", false},
            {"DROP TABLE zpls", false},
            // A row key is the server's to give.
            {"INSERT INTO zp (rowid, ph) VALUES (900000, '10000009')", false},
            {"INSERT INTO zpls (rowid, zpid, sj, fssj) SELECT 900000, rowid, '打印', '' FROM zp LIMIT 1", false},
        };
        for (const Attempt& a : attempts) {
            const QString why = refusal(*D_M, QString::fromUtf8(a.sql));
            QVERIFY2(why.isEmpty() == a.allowed, qPrintable(QString::fromUtf8(a.sql) + QStringLiteral(": ") + why));
        }
        // A refusal through the program names the right that is missing.
        if (!print) {
            DmQuery q(D_M, "ADOQ_skr_up");
            q.setStatement(Stmt::S7, {QStringLiteral("丙")});
            try {
                q.execute();
                QFAIL("the server took a payee from an auditor");
            } catch (const AppError& e) {
                QVERIFY2(e.message().contains(QStringLiteral("数据表 skr 的添加 (INSERT) 权限")),
                         qPrintable(e.message()));
                QVERIFY2(e.message().contains(user), qPrintable(e.message()));
            }
        }
        // The history names who did it and when by the server's clock, whatever a client sent, a
        // temporary table passing for the register's own included.
        if (print) {
            QVERIFY(refusal(*D_M, QStringLiteral("CREATE TEMP TABLE quillmate_schema (version integer, zone text)"))
                        .isEmpty());
            QVERIFY(refusal(*D_M, QStringLiteral("INSERT INTO quillmate_schema VALUES (1, 'Pacific/Kiritimati')"))
                        .isEmpty());
            QVERIFY(refusal(*D_M, QStringLiteral("SELECT quillmate_add_event(rowid, '重打', NULL, 'someone_else',"
                                                 " '1999-01-01 00:00:00') FROM zp WHERE ph = '10000002'"))
                        .isEmpty());
            QCOMPARE(f.ownerValue(QStringLiteral("SELECT czy FROM zpls WHERE sj = '重打'")).toString(), user);
            const QVariant off = f.ownerValue(QStringLiteral(
                "SELECT abs(extract(epoch FROM (to_timestamp(fssj, 'YYYY-MM-DD HH24:MI:SS')::timestamp"
                " - (now() AT TIME ZONE (SELECT zone FROM public.quillmate_schema))))) FROM zpls WHERE sj = '重打'"));
            QVERIFY2(off.toDouble() < 600, qPrintable(off.toString()));
        }
        // Voiding through the program: an administrator's, and the refusal says so.
        if (print && !voiding) {
            const qint64 zpid = f.ownerValue(QStringLiteral("SELECT rowid FROM zp WHERE ph = '10000001'")).toLongLong();
            try {
                AddChequeEvent(*D_M, zpid, ChequeEvent::Voided, QStringLiteral("写错"));
                QFAIL("a cashier voided a cheque");
            } catch (const AppError& e) {
                QVERIFY2(e.message().contains(QStringLiteral("只有 quillmate_admin 角色的操作员可以作废支票")),
                         qPrintable(e.message()));
            }
        }

        // Every role keeps a copy through the server's own dump; restoring is the server's.
        prompter.fileAnswers.enqueue(forms.workDir().filePath(QStringLiteral("shared.dump")));
        BackupDatabaseInteractive(Frm_main);
        QFile dump(forms.workDir().filePath(QStringLiteral("shared.dump")));
        QVERIFY2(dump.open(QIODevice::ReadOnly), qPrintable(prompter.last().text));
        QCOMPARE(dump.read(5), QByteArray("PGDMP"));
        const int filesAsked = prompter.ofKind(QStringLiteral("file")).size();
        QVERIFY(!RestoreDatabaseInteractive(Frm_main));
        QCOMPARE(prompter.ofKind(QStringLiteral("file")).size(), filesAsked);
        QVERIFY(prompter.last().text.contains(QStringLiteral("服务器的管理员")));
    }

    // An older shared register is upgraded once, by its owner with --init-shared, in one
    // transaction; until then an operator signing in is told so and nothing is half-used.
    void anOlderRegisterIsUpgradedByItsOwnerOnly()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        QVERIFY(f.ownerExec(QStringLiteral("UPDATE quillmate_schema SET version = 1")));

        TD_M dm;
        dm.useSharedServer(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()));
        try {
            dm.ensureConnected();
            QFAIL("a cashier signed in to a register of an older version");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), OlderSharedRegisterText(f.connection(), 1));
        }
        QVERIFY(!dm.isConnected());
        // 测试连接 says the same, not that all is well.
        QString tested;
        QVERIFY(!TestSharedConnection(f.ownerConnection(), &tested));
        QCOMPARE(tested, OlderSharedRegisterText(f.ownerConnection(), 1));

        // A cashier may not upgrade it: refused, and the register stays as it was.
        const QString asCashier = f.connection() + QStringLiteral(" user=") + f.cashier();
        qputenv("PGPASSWORD", SharedRegisterFixture::password(f.cashier()).toUtf8());
        QVERIFY_THROWS_EXCEPTION(AppError, InitSharedRegister(asCashier, [](const QString&) {}));
        qunsetenv("PGPASSWORD");
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT version FROM quillmate_schema")).toInt(), 1);

        QStringList said;
        InitSharedRegister(f.ownerConnection(), [&](const QString& line) { said << line; });
        QVERIFY2(said.join(QLatin1Char('\n')).contains(QStringLiteral("升级到版本 %1").arg(kSchemaVersion)),
                 qPrintable(said.join(QLatin1Char('\n'))));
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT version FROM quillmate_schema")).toInt(), kSchemaVersion);
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM quillmate_schema")).toInt(), 1);

        QVERIFY2(TestSharedConnection(f.ownerConnection(), &tested), qPrintable(tested));
        // Now the cashier signs in and prints as before.
        dm.ensureConnected();
        QVERIFY(dm.rights().print);
        // Run again, it finds nothing more to do.
        said.clear();
        InitSharedRegister(f.ownerConnection(), [&](const QString& line) { said << line; });
        QVERIFY(!said.join(QLatin1Char('\n')).contains(QStringLiteral("升级")));
    }

    void aCashierKeepsAChequeClosedUnprinted()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        ScriptedPrompter prompter;
        FormsFixture forms;
        D_M->useSharedServer(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()));
        Frm_main->mnuzpbjClick();
        ChequePanel& screen = *Frm_main->Panel_zp;
        screen.E_ph->setText(QStringLiteral("20260001"));
        screen.CB_skr->setEditText(QStringLiteral("华东机械有限公司"));
        screen.Edit_je->setText(QStringLiteral("1234.50"));
        screen.Edit_jeExit();
        screen.Edit_yt->setText(QStringLiteral("货款"));
        prompter.confirmAnswers.enqueue(true);
        prompter.previewAnswers.enqueue(PreviewResult{false, QString()});
        PrintCheque(screen, QStringLiteral("zz"));
        // Not asked whether to void it (an administrator's), but told it is kept.
        QVERIFY(prompter.last().text.contains(QStringLiteral("已保留登记")));
        QCOMPARE(prompter.ofKind(QStringLiteral("confirm")).size(), 1);
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT string_agg(sj || '/' || czy, ',' ORDER BY rowid) FROM zpls"))
                     .toString(),
                 QStringLiteral("登记/%1,预览后未打印/%1").arg(f.cashier()));
    }

    void theLoginSaysWhyAnOperatorIsNotIn()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        SharedRegisterFixture bare(false);
        QVERIFY2(bare.error().isEmpty(), qPrintable(bare.error()));
        ScriptedPrompter prompter;
        FormsFixture forms;
        // The program's own password is not the one asked for.
        WritePassword(QStringLiteral("local-password"));
        const QString outsider = f.databaseName() + QStringLiteral("_outsider");
        QVERIFY(f.ownerExec(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'x'").arg(outsider)));
        f.dropRoleAtEnd(outsider);
        struct Case
        {
            QString connection;
            QString user;
            QString password;
            QString says; // empty: signed in
        };
        const QList<Case> cases = {
            {f.connection(), f.cashier(), QStringLiteral("wrong"), QStringLiteral("操作员或密码不对")},
            {f.connection(), QStringLiteral("nobody_at_all"), QStringLiteral("x"), QStringLiteral("操作员或密码不对")},
            {f.connection(), f.cashier(), QStringLiteral("local-password"), QStringLiteral("操作员或密码不对")},
            {f.connection(), QString(), QStringLiteral("x"), QStringLiteral("请输入操作员")},
            {QStringLiteral("host=/nonexistent-socket-folder dbname=x"), f.cashier(), QStringLiteral("x"),
             QStringLiteral("无法连接共享服务器")},
            {bare.connection() + QStringLiteral(" user=") + qEnvironmentVariable("QUILLMATE_PG_SUPERUSER"),
             qEnvironmentVariable("QUILLMATE_PG_SUPERUSER"), QString(), QStringLiteral("还没有本程序的登记簿")},
            {QStringLiteral("host=%1 dbname=no_such_db").arg(qEnvironmentVariable("QUILLMATE_PG_HOST")),
             qEnvironmentVariable("QUILLMATE_PG_SUPERUSER"), QString(), QStringLiteral("没有连接中所写的数据库")},
            {f.connection() + QStringLiteral(" password=x"), f.cashier(), QStringLiteral("x"),
             QStringLiteral("连接中不能写密码")},
            // Any login role of the server connects; only the program's operators get in.
            {f.connection(), outsider, QStringLiteral("x"), QStringLiteral("不是本程序的操作员")},
            {f.connection(), f.auditor(), SharedRegisterFixture::password(f.auditor()), QString()},
        };
        for (const Case& c : cases) {
            Frm_login->showFor(true, c.connection);
            Frm_login->Edit_user->setText(c.user);
            Frm_login->Edit_pass->setText(c.password);
            const int asked = prompter.questions.size();
            Frm_login->Button_yesClick();
            if (c.says.isEmpty()) {
                QCOMPARE(prompter.questions.size(), asked);
                QVERIFY(Frm_main->isVisible());
                QCOMPARE(D_M->operatorName(), c.user);
                QVERIFY(!Frm_main->mnuzpbj->isVisible()); // an auditor
            } else {
                QVERIFY2(prompter.questions.size() > asked, qPrintable(c.connection + QLatin1Char(' ') + c.user));
                QVERIFY2(prompter.last().text.contains(c.says),
                         qPrintable(c.says + QStringLiteral(" / ") + prompter.last().text));
                QVERIFY(!Frm_main->isVisible());
            }
        }
        // A server that cannot be used does not lock the operator out: back to the local file.
        Frm_main->hide();
        WriteStoreChoice({true, QStringLiteral("host=/nonexistent-socket-folder dbname=x")});
        Frm_login->showFor(true, ReadStoreChoice().connection);
        QVERIFY(Frm_login->Button_bjwj->isVisibleTo(Frm_login));
        Frm_login->Button_bjwj->click();
        QVERIFY(!ReadStoreChoice().shared);
        QCOMPARE(ReadStoreChoice().connection, QStringLiteral("host=/nonexistent-socket-folder dbname=x"));
        QVERIFY(!D_M->isShared());
        QVERIFY(!Frm_login->Edit_user->isVisibleTo(Frm_login));
        Frm_login->Edit_pass->setText(QStringLiteral("local-password"));
        Frm_login->Button_yesClick();
        QVERIFY(Frm_main->isVisible());
        QVERIFY(Frm_main->mnuzpbj->isVisible());
    }

    // A register of version 2 (before the bank accounts) is upgraded by its owner: the
    // organisation's details of the owner's computer become its default account, every cheque is
    // kept outside any book, and a lost blank leaf becomes an event the history takes.
    void aVersion2RegisterGetsTheOrganisationAccount()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        {
            TD_M dm;
            dm.useSharedServer(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()));
            ChequeValues c;
            c.ph = QStringLiteral("00012301");
            c.skr = QStringLiteral("甲公司");
            c.je = QStringLiteral("5.00");
            c.rq = QDate(2026, 12, 10);
            c.hkfs = QStringLiteral("转帐");
            StoreCheque(dm, c);
        }
        // What version 2 had: no accounts, books or leaves, and no lost leaf among the events.
        for (const QString& sql :
             {QStringLiteral("DROP TABLE jyl, zpyz, zpb, zh"), QStringLiteral("DROP TRIGGER zp_chained ON zp"),
              QStringLiteral("DROP TRIGGER zpls_chained ON zpls"),
              QStringLiteral("ALTER TABLE zpls DROP CONSTRAINT zpls_sj_check"),
              QStringLiteral("ALTER TABLE zpls ADD CONSTRAINT zpls_sj_check CHECK (sj IN ('登记', '打印', "
                             "'预览后未打印', '重打', '作废'))"),
              QStringLiteral("UPDATE quillmate_schema SET version = 2")}) {
            QString why;
            QVERIFY2(f.ownerExec(sql, &why), qPrintable(why));
        }
        WriteOrgDetails(QStringLiteral("某公司"), QStringLiteral("6222 0001 0002"), QStringLiteral("建设银行某支行"));
        QStringList said;
        InitSharedRegister(f.ownerConnection(), [&](const QString& line) { said << line; });
        QVERIFY2(said.join(QLatin1Char('\n')).contains(QStringLiteral("默认账户“基本户”")),
                 qPrintable(said.join('\n')));
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT version FROM quillmate_schema")).toInt(), kSchemaVersion);
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT string_agg(mc || '/' || fkhmc || '/' || cprzh || '/' || mr, ';')"
                                             " FROM zh"))
                     .toString(),
                 QStringLiteral("基本户/建设银行某支行/6222 0001 0002/1"));
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM zp WHERE ph = '00012301'")).toInt(), 1);
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM zpyz")).toInt(), 0);
        // The cheque and its registration from before the chain are covered by its first link.
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT string_agg(lx || ' ' || split_part(sm, ' ', 2), ';')"
                                             " FROM jyl"))
                     .toString(),
                 QStringLiteral("qs 1"));
        QVERIFY(f.ownerValue(QStringLiteral("SELECT pg_get_constraintdef(oid) FROM pg_constraint"
                                            " WHERE conname = 'zpls_sj_check'"))
                    .toString()
                    .contains(QStringLiteral("遗失")));
        // The administrator buys a book and voids a blank leaf of it; a cashier may do neither.
        TD_M admin;
        admin.useSharedServer(f.connection(), f.admin(), SharedRegisterFixture::password(f.admin()));
        const qint64 zhid = BankAccounts(admin).first().zhid;
        TD_M cashier;
        cashier.useSharedServer(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()));
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 BuyChequeBook(cashier, zhid, QStringLiteral("转帐"), QStringLiteral("00012301"),
                                               QStringLiteral("00012325"), QDate(2026, 12, 12)));
        const qint64 zpbid = BuyChequeBook(admin, zhid, QStringLiteral("转帐"), QStringLiteral("00012301"),
                                           QStringLiteral("00012325"), QDate(2026, 12, 12));
        const ChequeBook book = StoredBook(admin, zpbid);
        QCOMPARE(book.byOperator, f.admin());
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 BuyChequeBook(admin, zhid, QStringLiteral("现金"), QStringLiteral("00012325"),
                                               QStringLiteral("00012330"), QDate(2026, 12, 12)));
        QVERIFY_THROWS_EXCEPTION(
            AppError, VoidBlankLeaf(cashier, book, QStringLiteral("00012303"), true, QStringLiteral("被盗")));
        VoidBlankLeaf(admin, book, QStringLiteral("00012303"), true, QStringLiteral("被盗"));
        // The server's links of the book and the lost leaf follow the first link, whole.
        const ChainReport chain = VerifyChain(QSqlDatabase::database(admin.connectionName(), false), Dialect::Server);
        QVERIFY2(chain.whole(), qPrintable(chain.text()));
        QVERIFY(chain.recorded >= 4);
        // The cheque registered before the book became its first leaf; the lost leaf ahead is
        // stepped over when the proposal reaches it, and makes no gap.
        QCOMPARE(NextBlankLeaf(cashier, zhid, QStringLiteral("转帐")).number, QStringLiteral("00012302"));
        const BookCounts counts = CountBook(cashier, book);
        QCOMPARE(counts.used, 1);
        QCOMPARE(counts.voided, 1);
        QCOMPARE(counts.gaps, 0);
        QCOMPARE(BookLeaves(cashier, book).at(2).state, QStringLiteral("遗失"));
        // A voided blank leaf is never written on, not even by a client that skips the program's checks.
        ChequeValues onLost;
        onLost.ph = QStringLiteral("00012303");
        onLost.skr = QStringLiteral("乙公司");
        onLost.je = QStringLiteral("1.00");
        onLost.rq = QDate(2026, 12, 12);
        onLost.hkfs = QStringLiteral("转帐");
        onLost.zhid = zhid;
        onLost.zpbid = zpbid;
        StoreOptions any;
        any.acceptedUses = kAnyNumberUses;
        QVERIFY_THROWS_EXCEPTION(AppError, StoreChequeOnLeaf(cashier, onLost, any));
        // Nor by a cashier's own statements past the program: the lost number, a registration
        // note of the cashier's making, a leaf claimed outside its book.
        QSqlDatabase raw = QSqlDatabase::database(cashier.connectionName());
        const auto refused = [&](const QStringList& statements) {
            QSqlQuery q(raw);
            bool ok = q.exec(QStringLiteral("BEGIN"));
            for (const QString& sql : statements)
                ok = ok && q.exec(sql);
            q.exec(QStringLiteral("ROLLBACK"));
            return !ok;
        };
        const QString add = QStringLiteral("SELECT quillmate_add_cheque('%1', '乙', '1.00', '', '2026', '12', '12', '',"
                                           " '2026-12-12', '转帐')");
        QVERIFY(refused({add.arg(QStringLiteral("00012303"))}));
        QVERIFY(refused({QStringLiteral("SELECT set_config('quillmate.registration_note', '升级前登记', true)"),
                         add.arg(QStringLiteral("00012310"))}));
        QVERIFY(refused({add.arg(QStringLiteral("00012311")),
                         QStringLiteral("SELECT quillmate_add_leaf(currval(pg_get_serial_sequence('zp', 'rowid')), %1,"
                                        " NULL, '00012311', 0)")
                             .arg(zhid)}));
        QVERIFY(!refused({add.arg(QStringLiteral("00012312")),
                          QStringLiteral("SELECT quillmate_add_leaf(currval(pg_get_serial_sequence('zp', 'rowid')), %1,"
                                         " %2, '00012312', 0)")
                              .arg(zhid)
                              .arg(zpbid)}));
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM zp WHERE ph = '00012303'")).toInt(), 1);
    }

    // Four clerks print at once, each taking the leaf the screen proposes from one book: every
    // cheque on a leaf of its own, and no leaf skipped.
    void fourClerksTakeProposedLeavesAtOnce()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        QVERIFY(f.ownerExec(QStringLiteral("INSERT INTO zh (mc, fkhmc, cprzh, mr) VALUES ('基本户', '工行', '1', 1)")));
        QVERIFY(
            f.ownerExec(QStringLiteral("INSERT INTO zpb (zhid, hkfs, qs, zz, gmrq) SELECT rowid, '转帐', '00010001',"
                                       " '00010500', '2026-12-01' FROM zh")));
        constexpr int kClerks = 4;
        constexpr int kEach = 50;
        QStringList clerks;
        QStringList outputs;
        runClerks(f, kClerks, kEach, {QStringLiteral("proposed")}, clerks, outputs);
        if (QTest::currentTestFailed())
            return;
        for (const QString& out : outputs)
            QVERIFY2(out.contains(QStringLiteral("stored %1 refused 0").arg(kEach)), qPrintable(out));
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM zp")).toInt(), kClerks * kEach);
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(DISTINCT ph) FROM zp")).toInt(), kClerks * kEach);
        // The first 200 leaves of the book, each once, each recorded on the book.
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT min(ph) || '-' || max(ph) FROM zp")).toString(),
                 QStringLiteral("00010001-00010200"));
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM zpyz WHERE zpbid IS NOT NULL")).toInt(),
                 kClerks * kEach);
        // Each printed once, by the clerk who registered it.
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM zp WHERE"
                                             " (SELECT count(*) FROM zpls WHERE zpid = zp.rowid AND sj = '打印') <> 1"
                                             " OR (SELECT count(DISTINCT czy) FROM zpls WHERE zpid = zp.rowid) <> 1"))
                     .toInt(),
                 0);
    }

    void fourClerksPrintAtOnce()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        constexpr int kClerks = 4;
        constexpr int kEach = 250;
        QStringList clerks;
        QStringList outputs;
        runClerks(f, kClerks, kEach, {}, clerks, outputs);
        if (QTest::currentTestFailed())
            return;
        for (const QString& out : outputs)
            QVERIFY2(out.contains(QStringLiteral("stored %1 refused 0").arg(kEach)), qPrintable(out));

        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM zp")).toInt(), kClerks * kEach);
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(DISTINCT ph) FROM zp")).toInt(), kClerks * kEach);
        // One payee per name, each counted once for every use after the first.
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM skr")).toInt(), 4 + kClerks);
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM skr WHERE cs <> "
                                             "(SELECT count(*) FROM zp WHERE zp.skr = skr.skrmc) - 1"))
                     .toInt(),
                 0);
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT cs FROM skr WHERE skrmc = '同时新增的收款人'")).toInt(),
                 kClerks * kEach / 5 - 1);
        // Every cheque registered and printed once, both by the clerk who printed it.
        QCOMPARE(
            f.ownerValue(QStringLiteral("SELECT count(*) FROM zp WHERE"
                                        " (SELECT count(*) FROM zpls WHERE zpid = zp.rowid AND sj = '登记') <> 1"
                                        " OR (SELECT count(*) FROM zpls WHERE zpid = zp.rowid AND sj = '打印') <> 1"
                                        " OR (SELECT count(DISTINCT czy) FROM zpls WHERE zpid = zp.rowid) <> 1"))
                .toInt(),
            0);
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM zpls")).toInt(), 2 * kClerks * kEach);
        for (int i = 0; i < kClerks; ++i)
            QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM zpls z JOIN zp ON zp.rowid = z.zpid"
                                                 " WHERE z.czy = '%1' AND zp.ph LIKE '%2%%'")
                                      .arg(clerks.at(i))
                                      .arg(i + 1))
                         .toInt(),
                     2 * kEach);
        // The four clerks' links one after another: numbered without gap or twice, and whole.
        ServerConnection owner(f.ownerConnection());
        const ChainReport chain = VerifyChain(owner.database(), Dialect::Server);
        QVERIFY2(chain.whole(), qPrintable(chain.text()));
        QCOMPARE(chain.recorded, qint64(3 * kClerks * kEach));
        QCOMPARE(chain.head.seq, chain.recorded);
    }

    void twoClerksAddTheSameNewPayeeAtOnce()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        // The cheque job's store: the register row, its registration, the payee added or counted.
        const auto countPayee = [](TD_M& dm, const QString& name) {
            ChequeValues cheque;
            cheque.ph = dm.operatorName().right(20);
            cheque.skr = name;
            cheque.je = QStringLiteral("1.00");
            cheque.rq = QDate(2026, 12, 11);
            cheque.hkfs = QStringLiteral("转帐");
            StoreCheque(dm, cheque);
        };
        const QString name = QStringLiteral("两人同时新增");
        TD_M first;
        first.useSharedServer(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()));
        QString secondError;
        std::thread second;
        first.transaction([&] {
            countPayee(first, name); // added, not yet committed
            // The second clerk finds no such payee yet, adds it too, and waits for the first.
            second = std::thread([&] {
                try {
                    TD_M dm;
                    dm.useSharedServer(f.connection(), f.admin(), SharedRegisterFixture::password(f.admin()));
                    dm.transaction([&] { countPayee(dm, name); });
                } catch (const AppError& e) {
                    secondError = e.message();
                }
            });
            // It has run into the first one's row before this commits.
            QTRY_VERIFY_WITH_TIMEOUT(f.ownerValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                                                 "wait_event_type = 'Lock' AND datname = "
                                                                 "current_database()"))
                                             .toInt() > 0,
                                     20000);
        });
        second.join();
        QVERIFY2(secondError.isEmpty(), qPrintable(secondError));
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM skr WHERE skrmc = '两人同时新增'")).toInt(), 1);
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT cs FROM skr WHERE skrmc = '两人同时新增'")).toInt(), 1);
    }

    // A cashier signed in on the server and issuing statements directly cannot change what other
    // clerks registered: every write goes through the register's functions, which keep the
    // program's rules, and is refused for the reason given (%1 is a cheque the administrator
    // printed, %2 one the administrator voided).
    void aCashierCannotHurtOtherClerks_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusedFor"); // empty: allowed
        const QString denied = QStringLiteral("permission denied");
        QTest::newRow("a register row written directly")
            << "INSERT INTO zp (ph, skr, je, rq) VALUES ('30000009', '乙', '1.00', '2026-12-01')" << denied;
        QTest::newRow("an event written directly")
            << "INSERT INTO zpls (zpid, sj, fssj) VALUES (%2, '重打', '2026-12-01 00:00:00')" << denied;
        QTest::newRow("a payee written directly") << "INSERT INTO skr (skrmc) VALUES ('丙')" << denied;
        QTest::newRow("a payee's count set") << "UPDATE skr SET cs = 1000000" << denied;
        QTest::newRow("every payee's account set at once") << "UPDATE skr SET zh = '6222000000000000'" << denied;
        QTest::newRow("a row key taken ahead") << "SELECT nextval('zp_rowid_seq')" << denied;
        QTest::newRow("an event of no cheque") << "SELECT quillmate_add_event(%2 + 1000, '打印', NULL, NULL, NULL)"
                                               << "登记簿中没有这张支票";
        QTest::newRow("a registration of its own") << "SELECT quillmate_add_event(%1, '登记', NULL, NULL, NULL)"
                                                   << "只在添加支票时由服务器记下";
        QTest::newRow("an event of another kind") << "SELECT quillmate_add_event(%1, '改金额', NULL, NULL, NULL)"
                                                  << "支票记录没有“改金额”这种事件";
        QTest::newRow("a void by a cashier") << "SELECT quillmate_add_event(%1, '作废', '写错', NULL, NULL)"
                                             << "只有 quillmate_admin";
        QTest::newRow("a voided cheque printed") << "SELECT quillmate_add_event(%2, '打印', 'PDF', NULL, NULL)"
                                                 << "这张支票已作废";
        QTest::newRow("a voided cheque printed again") << "SELECT quillmate_add_event(%2, '重打', 'PDF', NULL, NULL)"
                                                       << "这张支票已作废";
        QTest::newRow("a voided cheque's preview with a note")
            << "SELECT quillmate_add_event(%2, '预览后未打印', '其实打了', NULL, NULL)"
            << "这张支票已作废";
        QTest::newRow("a note longer than its column")
            << "SELECT quillmate_add_event(%1, '重打', repeat('字', 201), NULL, NULL)"
            << "check constraint";
        QTest::newRow("a number longer than its column")
            << "SELECT quillmate_add_cheque(repeat('1', 21), '乙', '1.00', NULL, NULL, NULL, NULL, NULL, '2026-12-01', "
               "'转帐')"
            << "check constraint";
        QTest::newRow("a day the calendar lacks")
            << "SELECT quillmate_add_cheque('30000001', '乙', '1.00', NULL, NULL, NULL, NULL, NULL, '2026-13-01', "
               "'转帐')"
            << "check constraint";
        QTest::newRow("a cheque of its own")
            << "SELECT quillmate_add_cheque('30000001', '乙', '1.00', NULL, NULL, NULL, NULL, NULL, '2026-12-01', "
               "'转帐')"
            << QString();
        QTest::newRow("another clerk's cheque printed again")
            << "SELECT quillmate_add_event(%1, '重打', 'PDF', NULL, NULL)" << QString();
        QTest::newRow("a voided cheque's preview closed")
            << "SELECT quillmate_add_event(%2, '预览后未打印', NULL, NULL, NULL)" << QString();
    }

    void aCashierCannotHurtOtherClerks()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refusedFor);
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        TD_M admin;
        admin.useSharedServer(f.connection(), f.admin(), SharedRegisterFixture::password(f.admin()));
        ChequeValues cheque;
        cheque.ph = QStringLiteral("30000001");
        cheque.skr = QStringLiteral("甲");
        cheque.je = QStringLiteral("10.00");
        cheque.rq = QDate(2026, 12, 1);
        cheque.hkfs = QStringLiteral("转帐");
        const qint64 printed = StoreCheque(admin, cheque);
        AddChequeEvent(admin, printed, ChequeEvent::Printed, QStringLiteral("PDF"));
        cheque.ph = QStringLiteral("30000002");
        const qint64 voided = StoreCheque(admin, cheque);
        AddChequeEvent(admin, voided, ChequeEvent::Voided, QStringLiteral("写错"));

        ServerConnection owner(f.ownerConnection());
        const auto snapshot = [&] {
            QStringList rows;
            for (const Tables& t : kTables)
                rows << tableRows(owner.database(), QLatin1String(t.table), QLatin1String(t.columns));
            return rows;
        };
        const QStringList before = snapshot();
        TD_M cashier;
        cashier.useSharedServer(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()));
        const QString why = refusal(cashier, sql.replace(QStringLiteral("%1"), QString::number(printed))
                                                 .replace(QStringLiteral("%2"), QString::number(voided)));
        if (refusedFor.isEmpty()) {
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QVERIFY(snapshot() != before);
            // Whatever went in is the cashier's, at the server's time.
            QCOMPARE(f.ownerValue(QStringLiteral("SELECT czy FROM zpls ORDER BY rowid DESC LIMIT 1")).toString(),
                     f.cashier());
        } else {
            QVERIFY2(why.contains(refusedFor), qPrintable(why));
            QCOMPARE(snapshot(), before);
        }
    }

    // Through the program, a refusal of the register's rules reads as the server's own words.
    void theProgramSaysWhyAnEventWasRefused()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        TD_M admin;
        admin.useSharedServer(f.connection(), f.admin(), SharedRegisterFixture::password(f.admin()));
        ChequeValues cheque;
        cheque.ph = QStringLiteral("30000003");
        cheque.skr = QStringLiteral("甲");
        cheque.je = QStringLiteral("10.00");
        cheque.rq = QDate(2026, 12, 1);
        cheque.hkfs = QStringLiteral("转帐");
        const qint64 zpid = StoreCheque(admin, cheque);
        AddChequeEvent(admin, zpid, ChequeEvent::Voided, QStringLiteral("写错"));
        TD_M cashier;
        cashier.useSharedServer(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()));
        try {
            AddChequeEvent(cashier, zpid, ChequeEvent::Reprinted, QStringLiteral("PDF"));
            QFAIL("a voided cheque took a reprint");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QStringLiteral("共享服务器拒绝了这项操作 (语句 E1): 这张支票已作废 (行号 %1)，"
                                                 "不能再记下“重打”。")
                                      .arg(zpid));
        }
        QCOMPARE(ChequeHistory(cashier, zpid).size(), 2);
    }

    // A payee's count is the server's: made when a cheque is added, never past the column's end.
    void aPayeesCountIsTheServers()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        QVERIFY(f.ownerExec(
            QStringLiteral("INSERT INTO skr (skrmc, cs) VALUES ('满额', 9223372036854775807), ('常用', 5)")));
        TD_M dm;
        dm.useSharedServer(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()));
        int n = 0;
        for (const char* payee : {"满额", "常用", "新来的", "新来的"}) {
            ChequeValues cheque;
            cheque.ph = QStringLiteral("4000000%1").arg(++n);
            cheque.skr = QString::fromUtf8(payee);
            cheque.je = QStringLiteral("1.00");
            cheque.rq = QDate(2026, 12, 11);
            cheque.hkfs = QStringLiteral("转帐");
            try {
                StoreCheque(dm, cheque);
            } catch (const AppError& e) {
                QFAIL(qPrintable(e.message()));
            }
        }
        QCOMPARE(f.ownerValue(QStringLiteral("SELECT string_agg(skrmc || '=' || cs, ',' ORDER BY rowid) FROM skr"))
                     .toString(),
                 QStringLiteral("满额=9223372036854775807,常用=6,新来的=1"));
    }

    // Every statement of an operator's session waits for another's lock and runs only so long: by
    // default the program's, or what the connection's own options say.
    void anOperatorsStatementsWaitOnlySoLong_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("lockTimeout");
        QTest::addColumn<QString>("statementTimeout");
        QTest::newRow("the program's") << QString() << "5s"
                                       << "15s";
        QTest::newRow("the connection's") << " options='-c lock_timeout=1500ms -c statement_timeout=1min'"
                                          << "1500ms"
                                          << "1min";
        QTest::newRow("one of them the connection's") << " options='-c lock_timeout=2s'"
                                                      << "2s"
                                                      << "15s";
    }

    void anOperatorsStatementsWaitOnlySoLong()
    {
        QFETCH(QString, options);
        QFETCH(QString, lockTimeout);
        QFETCH(QString, statementTimeout);
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        TD_M dm;
        dm.useSharedServer(f.connection() + options, f.cashier(), SharedRegisterFixture::password(f.cashier()));
        dm.ensureConnected();
        QSqlQuery q(QSqlDatabase::database(dm.connectionName(), false));
        QVERIFY(q.exec(QStringLiteral("SELECT current_setting('lock_timeout'), current_setting('statement_timeout')")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), lockTimeout);
        QCOMPARE(q.value(1).toString(), statementTimeout);
    }

    // A cheque that waits on another session's lock is given up after the wait, with the holder
    // named, or when the statement has run its time, instead of freezing the window; once the
    // holder lets go it is stored.
    void aWaitingChequeSaysWhoHoldsTheLock_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("the lock's wait") << "-c lock_timeout=3s"
                                         << QStringList{"等了 3 秒仍未放开", "占用者: 操作员 %1 (服务器本机)，自 20"};
        QTest::newRow("the statement's time")
            << "-c lock_timeout=60s -c statement_timeout=1s"
            << QStringList{"共享服务器在 1 秒内没有做完这项操作 (语句 Z1)，已经取消，这一步什么也没有保存。"};
    }

    void aWaitingChequeSaysWhoHoldsTheLock()
    {
        QFETCH(QString, options);
        QFETCH(QStringList, says);
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        QVERIFY(f.ownerExec(QStringLiteral("INSERT INTO skr (skrmc) VALUES ('甲')")));
        // A bystander long in a transaction of its own, keeping nobody waiting: not named.
        QVERIFY(f.ownerExec(QStringLiteral("BEGIN")));
        QVERIFY(f.ownerExec(QStringLiteral("SELECT pg_advisory_xact_lock(4711)")));
        // Another clerk's program in the middle of a transaction on the same payee.
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("holder"));
            holder.setHostName(qEnvironmentVariable("QUILLMATE_PG_HOST"));
            holder.setDatabaseName(f.databaseName());
            holder.setUserName(f.admin());
            holder.setPassword(SharedRegisterFixture::password(f.admin()));
            QVERIFY2(holder.open(), qPrintable(holder.lastError().text()));
            QVERIFY(holder.transaction());
            QSqlQuery hold(holder);
            QVERIFY2(hold.exec(QStringLiteral("SELECT quillmate_set_payee_account(NULL, NULL, '甲')")),
                     qPrintable(hold.lastError().text()));

            TD_M dm;
            dm.useSharedServer(f.connection() + QStringLiteral(" options='%1'").arg(options), f.cashier(),
                               SharedRegisterFixture::password(f.cashier()));
            ChequeValues cheque;
            cheque.ph = QStringLiteral("50000001");
            cheque.skr = QStringLiteral("甲");
            cheque.je = QStringLiteral("1.00");
            cheque.rq = QDate(2026, 12, 11);
            cheque.hkfs = QStringLiteral("转帐");
            try {
                StoreCheque(dm, cheque);
                QFAIL("a cheque was stored past another session's lock");
            } catch (const AppError& e) {
                for (const QString& part : says)
                    QVERIFY2(e.message().contains(QString(part).replace(QStringLiteral("%1"), f.admin())),
                             qPrintable(e.message()));
                QVERIFY2(!e.message().contains(QLatin1String("ERROR")), qPrintable(e.message()));
                QVERIFY2(!e.message().contains(qEnvironmentVariable("QUILLMATE_PG_SUPERUSER")),
                         qPrintable(e.message()));
            }
            QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM zp")).toInt(), 0);
            QVERIFY(holder.rollback());
            StoreCheque(dm, cheque);
            QCOMPARE(f.ownerValue(QStringLiteral("SELECT count(*) FROM zp")).toInt(), 1);
            holder.close();
            QVERIFY(f.ownerExec(QStringLiteral("ROLLBACK")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    }

    // The server's dump is its owner's alone from its first byte, also over a file others could read.
    void theServerDumpIsTheOwnersAlone_data()
    {
        QTest::addColumn<bool>("replacing");
        QTest::newRow("a new file") << false;
        QTest::newRow("over a file readable by all") << true;
    }

    void theServerDumpIsTheOwnersAlone()
    {
        QFETCH(bool, replacing);
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        // The real pg_dump, with the mode of the file it wrote noted before the program renames it.
        const QString realDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
        QVERIFY(!realDump.isEmpty());
        QTemporaryDir bin;
        const QString log = bin.filePath(QStringLiteral("modes"));
        QFile wrapper(bin.filePath(QStringLiteral("pg_dump")));
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        wrapper.write(QStringLiteral("#!/bin/sh\n\"%1\" \"$@\"\nrc=$?\nfor a in \"$@\"; do case \"$a\" in --file=*) "
                                     "stat -c %a \"${a#--file=}\" >> \"%2\";; esac; done\nexit $rc\n")
                          .arg(realDump, log)
                          .toUtf8());
        wrapper.close();
        QVERIFY(wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8() + ':' + path);
        const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("shared.dump"));
        if (replacing) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        DumpSharedRegister(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()), target);
        QFile modes(log);
        QVERIFY(modes.open(QIODevice::ReadOnly));
        QCOMPARE(modes.readAll().trimmed(), QByteArray("600"));
        QFile dump(target);
        QVERIFY(dump.open(QIODevice::ReadOnly));
        QCOMPARE(dump.read(5), QByteArray("PGDMP"));
        const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                       QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                       QFile::ExeOther;
        QCOMPARE(dump.permissions() & all, QFile::ReadOwner | QFile::WriteOwner);
    }

    // A password anywhere in a connection is refused before it is shown or sent: the terminal
    // commands never print it, and say where a password goes instead.
    void aPasswordInTheConnectionIsNeverShown_data()
    {
        QTest::addColumn<QString>("connection"); // %1: the tests' server
        QTest::newRow("sslpassword") << "host=%1 dbname=qm_nothing sslpassword=secret";
        QTest::newRow("a key in capitals") << "host=%1 dbname=qm_nothing PassWord=secret";
        QTest::newRow("a URI in dbname") << "host=%1 dbname='postgresql:///qm_nothing?password=secret'";
        QTest::newRow("a URI in dbname, percent-encoded")
            << "host=%1 dbname=postgresql:///qm_nothing?pass%77ord=secret";
        QTest::newRow("a URI with user and password") << "postgresql://wang:secret@localhost/qm_nothing";
    }

    void aPasswordInTheConnectionIsNeverShown()
    {
        QFETCH(QString, connection);
        connection.replace(QStringLiteral("%1"), qEnvironmentVariable("QUILLMATE_PG_HOST"));
        QVERIFY2(ConnectionProblem(connection).contains(QStringLiteral("~/.pgpass")),
                 qPrintable(ConnectionProblem(connection)));
        QTemporaryDir data;
        for (const char* command : {"--init-shared", "--migrate-to"}) {
            QProcess p;
            p.start(QStringLiteral(QUILLMATE_PROGRAM),
                    {QString::fromLatin1(command), connection, QStringLiteral("--data"), data.path()});
            QVERIFY(p.waitForFinished(60000));
            const QString out = QString::fromUtf8(p.readAllStandardOutput()) +
                                QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(p.exitCode() != 0, qPrintable(out));
            QVERIFY2(out.contains(QStringLiteral("~/.pgpass")), qPrintable(out));
            QVERIFY2(!out.contains(QLatin1String("secret")), qPrintable(out));
        }
    }

    // A register set up by the program before its functions is brought to them by its owner's
    // --init-shared; until then no operator signs in to it.
    void anUpgradeBringsTheFunctionsAndTakesTheRightsBack()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        // The register as the program set it up before: direct writes granted, no functions.
        for (
            const char* sql :
            {"DROP FUNCTION IF EXISTS quillmate_add_cheque(text, text, text, text, text, text, text, text, text, text),"
             " quillmate_add_event(bigint, text, text, text, text), quillmate_add_payee(text),"
             " quillmate_add_payee(text, text, text), quillmate_lock_holders(integer, interval),"
             " quillmate_lock_blockers(integer)",
             "GRANT INSERT (skrmc, zh, khh) ON skr TO quillmate_cashier, quillmate_admin",
             "GRANT INSERT (ph, skr, je, yt, nian, yue, ri, fjxx, hkfs, rq) ON zp TO quillmate_cashier, quillmate_admin",
             "GRANT INSERT (zpid, sj, sm, czy, fssj) ON zpls TO quillmate_cashier, quillmate_admin",
             "GRANT UPDATE (cs, zh, khh) ON skr TO quillmate_cashier, quillmate_admin",
             "GRANT USAGE ON SEQUENCE skr_rowid_seq, zp_rowid_seq, zpls_rowid_seq TO quillmate_cashier, "
             "quillmate_admin"})
            QVERIFY(f.ownerExec(QString::fromUtf8(sql)));
        {
            TD_M dm;
            dm.useSharedServer(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()));
            try {
                dm.ensureConnected();
                QFAIL("a cashier signed in to a register without its functions");
            } catch (const AppError& e) {
                QVERIFY2(e.message().contains(QStringLiteral("quillmate --init-shared")), qPrintable(e.message()));
            }
        }
        InitSharedRegister(f.ownerConnection(), [](const QString&) {});
        TD_M dm;
        dm.useSharedServer(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()));
        for (const char* sql :
             {"INSERT INTO skr (skrmc) VALUES ('乙')", "UPDATE skr SET cs = 99",
              "INSERT INTO zp (ph) VALUES ('60000009')",
              "INSERT INTO zpls (zpid, sj, fssj) SELECT rowid, '打印', '' FROM zp", "SELECT nextval('zp_rowid_seq')"})
            QVERIFY2(refusal(dm, QString::fromUtf8(sql)).contains(QLatin1String("permission denied")), sql);
        ChequeValues cheque;
        cheque.ph = QStringLiteral("60000001");
        cheque.skr = QStringLiteral("乙");
        cheque.je = QStringLiteral("1.00");
        cheque.rq = QDate(2026, 12, 11);
        cheque.hkfs = QStringLiteral("转帐");
        const qint64 zpid = StoreCheque(dm, cheque);
        QCOMPARE(ChequeHistory(dm, zpid).size(), 1);
        QCOMPARE(ChequeHistory(dm, zpid).first().byOperator, f.cashier());
    }

    // Moved in, the history keeps its operators and times; what the server cannot vouch for
    // (dated after the move or not a time at all, an event its role could not make) has its
    // operator marked, and the move says how much of each it carried.
    // A move-in carries the accounts, the books and every leaf: the server proposes the same next
    // leaf, counts the same, and refuses the same voided number.
    void aMoveInCarriesAccountsBooksAndLeaves()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        QTemporaryDir data;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(data.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        TD_M local;
        const qint64 zhid = AddBankAccount(
            local, {0, QStringLiteral("基本户"), QStringLiteral("工行"), QStringLiteral("1001"), true});
        AddBankAccount(local, {0, QStringLiteral("一般户"), QStringLiteral("农行"), QStringLiteral("2002"), false});
        const qint64 zpbid = BuyChequeBook(local, zhid, QStringLiteral("转帐"), QStringLiteral("00012301"),
                                           QStringLiteral("00012325"), QDate(2026, 12, 1));
        for (const char* ph : {"00012301", "00012302", "00012305"}) {
            ChequeValues c;
            c.ph = QString::fromLatin1(ph);
            c.skr = QStringLiteral("甲公司");
            c.je = QStringLiteral("9.00");
            c.rq = QDate(2026, 12, 2);
            c.hkfs = QStringLiteral("转帐");
            c.zhid = zhid;
            c.zpbid = zpbid;
            StoreChequeOnLeaf(local, c, {});
        }
        VoidBlankLeaf(local, StoredBook(local, zpbid), QStringLiteral("00012303"), true, QStringLiteral("遗失"));
        const BookCounts before = CountBook(local, StoredBook(local, zpbid));
        QSqlDatabase file = QSqlDatabase::database(local.connectionName(), false);
        MigrateToShared(file, f.ownerConnection(), [](const QString&) {});

        TD_M server;
        server.useSharedServer(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()));
        const QList<BankAccount> accounts = BankAccounts(server);
        QCOMPARE(accounts.size(), 2);
        QCOMPARE(accounts.first().zhid, zhid);
        QVERIFY(accounts.first().isDefault);
        const ChequeBook book = StoredBook(server, zpbid);
        QCOMPARE(book.first + book.last, QStringLiteral("0001230100012325"));
        const BookCounts after = CountBook(server, book);
        QCOMPARE(after.used, before.used);
        QCOMPARE(after.voided, 1);
        QCOMPARE(after.gaps, before.gaps);
        QCOMPARE(after.blanks, 21);
        QCOMPARE(NextBlankLeaf(server, zhid, QStringLiteral("转帐")).number, QStringLiteral("00012306"));
        QVERIFY(BlankLeafVoided(server, zhid, QStringLiteral("00012303")));
        // New leaves and books follow the rows moved in.
        TD_M admin;
        admin.useSharedServer(f.connection(), f.admin(), SharedRegisterFixture::password(f.admin()));
        QVERIFY(BuyChequeBook(admin, zhid, QStringLiteral("现金"), QStringLiteral("00050001"),
                              QStringLiteral("00050025"), QDate(2026, 12, 12)) > zpbid);
    }

    void aMoveInMarksTheHistoryTheServerCannotVouchFor()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        const struct
        {
            const char* sj;
            QString czy;
            const char* fssj;
            bool marked;
        } events[] = {
            {"登记", QStringLiteral("wang"), "2025-03-01 09:00:00", false},
            {"打印", QStringLiteral("wang"), "2099-01-01 09:00:00", true},
            {"重打", QStringLiteral("wang"), "昨天下午", true},
            {"作废", f.cashier(), "2025-03-02 10:00:00", true},
            {"重打", f.auditor(), "2025-03-02 11:00:00", true},
            {"作废", f.admin(), "2025-03-02 10:00:00", false},
            // Not a role of this server: whether it could void is not known here.
            {"作废", QStringLiteral("li"), "2025-03-02 10:00:00", false},
        };
        QTemporaryDir data;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(data.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        TD_M local;
        local.ensureConnected();
        QSqlDatabase file = QSqlDatabase::database(local.connectionName(), false);
        {
            QSqlQuery q(file);
            QVERIFY(q.exec(QStringLiteral("INSERT INTO zp (ph, skr, je, rq) VALUES ('70000001', '甲', '1.00', "
                                          "'2025-03-01')")));
            for (const auto& e : events) {
                QVERIFY(
                    q.prepare(QStringLiteral("INSERT INTO zpls (zpid, sj, sm, czy, fssj) VALUES (1, ?, 'x', ?, ?)")));
                q.addBindValue(QString::fromUtf8(e.sj));
                q.addBindValue(e.czy);
                q.addBindValue(QString::fromUtf8(e.fssj));
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            }
        }
        // Written outside the program: the file's chain is made to agree, or the move refuses it.
        RecomputeChain(file, Dialect::File);
        QStringList said;
        const MigrationCounts counts = MigrateToShared(file, f.ownerConnection(),
                                                       [&](const QString& line) { said << line; });
        // The marks the move puts on operators are no part of the events: the chain moved in whole.
        {
            ServerConnection owner(f.ownerConnection());
            const ChainReport moved = VerifyChain(owner.database(), Dialect::Server);
            QVERIFY2(moved.whole(), qPrintable(moved.text()));
            QCOMPARE(moved.head.hash, ReadChainHead(file).hash);
        }
        QCOMPARE(counts.events, qint64(std::size(events)));
        QCOMPARE(counts.eventsLater, qint64(2));
        QCOMPARE(counts.roleCouldNot, qint64(2));
        QVERIFY2(said.join(QLatin1Char('\n'))
                     .contains(QStringLiteral("原样搬入 3 条；操作员标为“迁移前记录:” 4 条 (时间晚于迁移时刻或看不懂 "
                                              "2 条，操作员的角色做不了的 2 条)")),
                 qPrintable(said.join(QLatin1Char('\n'))));
        ServerConnection owner(f.ownerConnection());
        QStringList expected;
        for (const auto& e : events)
            expected << QStringLiteral("%1|x|%2|%3")
                            .arg(QString::fromUtf8(e.sj), e.marked ? QString::fromUtf8(kBeforeMoveMark) + e.czy : e.czy,
                                 QString::fromUtf8(e.fssj));
        QStringList stored;
        for (const QString& row :
             tableRows(owner.database(), QStringLiteral("zpls"), QStringLiteral("sj, sm, czy, fssj")))
            stored << row.section(QLatin1Char('|'), 1);
        QCOMPARE(stored, expected);
    }

    void aLargeLocalRegisterMovesInWhole()
    {
        SharedRegisterFixture f;
        QVERIFY2(f.error().isEmpty(), qPrintable(f.error()));
        QTemporaryDir data;
        constexpr int kCheques = 100000;
        {
            // A local register of 100,000 cheques with their history, 300 payees and a moved field.
            const QString previous = QDir::currentPath();
            QVERIFY(QDir::setCurrent(data.path()));
            TD_M dm;
            dm.ensureConnected();
            QVERIFY(QDir::setCurrent(previous));
            QSqlDatabase db = QSqlDatabase::database(dm.connectionName(), false);
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("BEGIN")));
            QVERIFY(q.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                " INSERT INTO skr (skrmc, zh, khh, cs) SELECT '收款人' || i, '6222' || i, CASE WHEN i % 7 = 0 THEN NULL"
                " ELSE '工行' END, i % 50 FROM n")));
            QVERIFY2(
                q.exec(QStringLiteral(
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                           " INSERT INTO zp (ph, skr, je, yt, nian, yue, ri, fjxx, rq, hkfs)"
                           " SELECT printf('%08d', i), '收款人' || (i % 300 + 1), printf('%d.%02d', i, i % 100),"
                           " CASE WHEN i % 3 = 0 THEN NULL ELSE 'O''Brien 货款' END, '2024', '3', '15', '',"
                           " date('2020-01-01', '+' || (i % 2000) || ' days'), CASE WHEN i % 2 = 0 THEN '现金' ELSE "
                           "'转帐' END FROM n")
                           .arg(kCheques)),
                qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO zpls (zpid, sj, sm, czy, fssj) SELECT rowid, '登记', NULL,"
                                          " 'wang', rq || ' 09:00:00' FROM zp")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO zpls (zpid, sj, sm, czy, fssj) SELECT rowid, '作废', '写错',"
                                          " 'li', rq || ' 10:00:00' FROM zp WHERE rowid % 1000 = 0")));
            QVERIFY(q.exec(QStringLiteral("UPDATE prn SET kjx = 321, dy = 0 WHERE kjmc = 'P_zz_qian'")));
            // Written by plain statements: the links the triggers made get their hashes here.
            RecomputeChain(db, Dialect::File);
            QVERIFY(q.exec(QStringLiteral("COMMIT")));
        }
        const auto migrate = [&](QString* out) {
            QProcess p;
            p.start(QStringLiteral(QUILLMATE_PROGRAM),
                    {QStringLiteral("--migrate-to"), f.ownerConnection(), QStringLiteral("--data"), data.path()});
            if (!p.waitForFinished(10 * 60 * 1000))
                return -1;
            *out = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
            return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        QString out;
        QCOMPARE(migrate(&out), 0);
        QVERIFY2(
            out.contains(QStringLiteral("已复制: 收款人 300 个，支票 100000 张，支票记录 100100 条，版面 116 行。")),
            qPrintable(out));

        // Every row equal, row keys included.
        QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("local"));
        local.setDatabaseName(QDir(data.path()).filePath(QStringLiteral("pjzp.pdp")));
        QVERIFY(local.open());
        QSqlDatabase server = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("server"));
        server.setHostName(qEnvironmentVariable("QUILLMATE_PG_HOST"));
        server.setDatabaseName(f.databaseName());
        server.setUserName(qEnvironmentVariable("QUILLMATE_PG_SUPERUSER"));
        QVERIFY(server.open());
        QHash<QString, QStringList> before;
        for (const Tables& t : kTables) {
            const QStringList a = tableRows(local, QLatin1String(t.table), QLatin1String(t.columns));
            const QStringList b = tableRows(server, QLatin1String(t.table), QLatin1String(t.columns));
            QCOMPARE(b.size(), a.size());
            for (qsizetype i = 0; i < a.size(); ++i)
                QCOMPARE(b.at(i), a.at(i));
            before.insert(QLatin1String(t.table), b);
        }
        QCOMPARE(before.value(QStringLiteral("zp")).size(), kCheques);

        // A second run finds the register no longer empty and changes nothing.
        QVERIFY(migrate(&out) != 0);
        QVERIFY2(out.contains(QStringLiteral("不是空的")), qPrintable(out));
        for (const Tables& t : kTables)
            QCOMPARE(tableRows(server, QLatin1String(t.table), QLatin1String(t.columns)),
                     before.value(QLatin1String(t.table)));
        // Setting up again keeps what is there.
        InitSharedRegister(f.ownerConnection(), [](const QString&) {});
        QCOMPARE(tableRows(server, QStringLiteral("prn"), QStringLiteral("kjmc, kjx, kjy, win, kjyy, dy")),
                 before.value(QStringLiteral("prn")));

        // The next cheque printed there gets the next row key, and its history the server's stamp.
        TD_M dm;
        dm.useSharedServer(f.connection(), f.cashier(), SharedRegisterFixture::password(f.cashier()));
        ChequeValues cheque;
        cheque.ph = QStringLiteral("99999999");
        cheque.skr = QStringLiteral("收款人1");
        cheque.je = QStringLiteral("1.00");
        cheque.rq = QDate(2026, 12, 11);
        cheque.hkfs = QStringLiteral("转帐");
        const qint64 zpid = StoreCheque(dm, cheque);
        QCOMPARE(zpid, qint64(kCheques + 1));
        local.close();
        server.close();
        local = QSqlDatabase();
        server = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("local"));
        QSqlDatabase::removeDatabase(QStringLiteral("server"));
    }
};

QTEST_MAIN(TestSharedRegister)
#include "tst_sharedregister.moc"
