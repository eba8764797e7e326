// The day-end panel through the real main window: opened from 票据查询 → 日结 on today, it sums up
// the cheques printed through the cheque job (one voided), and its 预览 shows the day-end sheet,
// rendered to a real PDF and read back.
#include "register/DayEndPanel.h"
#include "store/ChequeHistory.h"
#include "tests/register/RegisterFixture.h"
#include "tests/support/PdfWords.h"
#include "tests/support/ScriptedPrompter.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSqlQuery>

using namespace Zt_typro;

class TestDayEndPanel : public QObject
{
    Q_OBJECT
private slots:
    void daySummedUpAndItsSheetPreviewed();
    void dayClosedThenClosedAgainAfterAChange();
};

void TestDayEndPanel::daySummedUpAndItsSheetPreviewed()
{
    RegisterFixture f;
    const QDate today = QDate::currentDate();
    f.print(today, QStringLiteral("20001"), QStringLiteral("甲公司"), QStringLiteral("1234.5"), QStringLiteral("货款"));
    f.print(today, QStringLiteral("20002"), QStringLiteral("乙公司"), QStringLiteral("20"), QStringLiteral("运费"));
    f.print(today, QStringLiteral("20003"), QStringLiteral("丙公司"), QStringLiteral("300"), QStringLiteral("押金"));
    QSqlQuery q(QSqlDatabase::database(D_M->connectionName()));
    QVERIFY(q.exec(QStringLiteral("SELECT rowid FROM zp WHERE ph = '20003'")) && q.next());
    AddChequeEvent(*D_M, q.value(0).toLongLong(), ChequeEvent::Voided, QStringLiteral("收款人改名"));

    QAction* item = Frm_main->findChild<QAction*>(QStringLiteral("mnurj"));
    QVERIFY2(item && item->isEnabled(), "menu item mnurj");
    item->trigger();
    DayEndPanel* panel = Frm_main->Panel_rj;
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->DateTimePicker_rj->date(), today);
    QCOMPARE(panel->ComboBox_rj_czy->currentText(), QStringLiteral("全部操作员"));
    const QString sum = panel->Label_rj_hz->text();
    QVERIFY2(sum.contains(QStringLiteral("当日登记支票 3 张：已打印 2 张，作废 1 张")), qPrintable(sum));
    QVERIFY2(sum.contains(QStringLiteral("支付合计 2 张，金额 ￥1,254.50")), qPrintable(sum));
    QVERIFY2(sum.contains(QStringLiteral("壹仟贰佰伍拾肆元伍角整")), qPrintable(sum));

    // Another day holds none of them.
    panel->DateTimePicker_rj->setDate(today.addDays(-3));
    QVERIFY2(panel->Label_rj_hz->text().contains(QStringLiteral("当日登记支票 0 张")),
             qPrintable(panel->Label_rj_hz->text()));
    panel->DateTimePicker_rj->setDate(today);

    const QString pdf = QStringLiteral("dayend.pdf");
    f.cheque.prompter.onPage = [&](const std::function<void(QPrinter*)>& paint) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        paint(&printer);
    };
    const int before = f.cheque.prompter.previews;
    panel->Button_rj_yl->click();
    QCOMPARE(f.cheque.prompter.previews, before + 1);
    const QList<PdfPage> pages = ReadPdfWords(pdf);
    QVERIFY(!pages.isEmpty());
    QString text;
    for (const PdfPage& p : pages)
        text += p.text();
    for (const QString& expected :
         {QStringLiteral("支票日结单"), QStringLiteral("20001"), QStringLiteral("甲公司"), QStringLiteral("1,234.50"),
          QStringLiteral("收款人改名"), QStringLiteral("出纳:"), QStringLiteral("复核:")})
        QVERIFY2(text.contains(PdfText(expected)), qPrintable(expected + QStringLiteral(" not in ") + text));
}

// 日结 through the panel: asked first, stored once; a second close with nothing changed adds
// nothing; after a void it shows the change under its question (否 the default), and 是 adds a
// second record.
void TestDayEndPanel::dayClosedThenClosedAgainAfterAChange()
{
    RegisterFixture f;
    const QDate today = QDate::currentDate();
    f.print(today, QStringLiteral("30001"), QStringLiteral("甲公司"), QStringLiteral("80"), QStringLiteral("货款"));
    f.print(today, QStringLiteral("30002"), QStringLiteral("乙公司"), QStringLiteral("20"), QStringLiteral("运费"));
    ScriptedPrompter& prompts = f.cheque.prompter;

    Frm_main->findChild<QAction*>(QStringLiteral("mnurj"))->trigger();
    DayEndPanel* panel = Frm_main->Panel_rj;
    QVERIFY2(panel->Label_rj_hz->text().contains(QStringLiteral("本日尚未日结")),
             qPrintable(panel->Label_rj_hz->text()));

    // A day to come is refused before anything is asked.
    panel->DateTimePicker_rj->setDate(today.addDays(1));
    panel->Button_rj_qd->click();
    QCOMPARE(prompts.last().kind, QStringLiteral("error"));
    QVERIFY2(prompts.last().text.contains(QStringLiteral("还没有到")), qPrintable(prompts.last().text));
    panel->DateTimePicker_rj->setDate(today);

    // Asked, answered 否: nothing stored.
    panel->Button_rj_qd->click();
    QCOMPARE(prompts.last().kind, QStringLiteral("confirm"));
    QVERIFY2(prompts.last().text.contains(QStringLiteral("支付 2 张，合计 ￥100.00（壹佰元整）")),
             qPrintable(prompts.last().text));
    QVERIFY(DayCloses(*D_M, today).isEmpty());

    prompts.confirmAnswers.enqueue(true);
    panel->Button_rj_qd->click();
    QCOMPARE(DayCloses(*D_M, today).size(), 1);
    QCOMPARE(prompts.last().kind, QStringLiteral("inform"));
    QVERIFY2(panel->Label_rj_hz->text().contains(QStringLiteral("已日结: ")), qPrintable(panel->Label_rj_hz->text()));

    // Nothing changed since: told when, nothing added.
    panel->Button_rj_qd->click();
    QCOMPARE(prompts.last().kind, QStringLiteral("inform"));
    QVERIFY2(prompts.last().text.contains(QStringLiteral("之后没有变动")), qPrintable(prompts.last().text));
    QCOMPARE(DayCloses(*D_M, today).size(), 1);

    QSqlQuery q(QSqlDatabase::database(D_M->connectionName()));
    QVERIFY(q.exec(QStringLiteral("SELECT rowid FROM zp WHERE ph = '30002'")) && q.next());
    AddChequeEvent(*D_M, q.value(0).toLongLong(), ChequeEvent::Voided, QStringLiteral("重复"));
    panel->Button_rj_qd->click();
    const ScriptedPrompter::Question asked = prompts.last();
    QCOMPARE(asked.kind, QStringLiteral("confirm"));
    QVERIFY(asked.defaultNo);
    QVERIFY2(asked.text.contains(QStringLiteral("已于")) && asked.text.contains(QStringLiteral("之后有")),
             qPrintable(asked.text));
    QVERIFY2(asked.details.contains(QStringLiteral("支付合计: 2 张 100.00 元 → 1 张 80.00 元")),
             qPrintable(asked.details));
    QVERIFY2(asked.details.contains(QStringLiteral("支票 30002")), qPrintable(asked.details));
    QCOMPARE(DayCloses(*D_M, today).size(), 1);

    prompts.confirmAnswers.enqueue(true);
    panel->Button_rj_qd->click();
    const QList<DayClose> closes = DayCloses(*D_M, today);
    QCOMPARE(closes.size(), 2);
    QCOMPARE(closes.first().paidFen, qint64(8000));
    QCOMPARE(closes.last().paidFen, qint64(10000));
    QVERIFY2(panel->Label_rj_hz->text().contains(QStringLiteral("共日结 2 次")),
             qPrintable(panel->Label_rj_hz->text()));
}

QTEST_MAIN(TestDayEndPanel)
#include "tst_dayendpanel.moc"
