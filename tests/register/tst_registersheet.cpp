// The register on paper through the result panel's 打印登记簿: a search of 2,000 cheques (some
// voided, a blank leaf lost among them) rendered to a real PDF of some forty pages and read back:
// every page with its headings and its number of the whole, every number once and in order, the
// voided and lost numbers in line, and totals that are the sums of the rows.
#include "numerals/Amount.h"
#include "register/ResultPanel.h"
#include "store/ChequeHistory.h"
#include "tests/register/RegisterFixture.h"
#include "tests/support/PdfWords.h"

#include <QPrinter>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

using namespace Zt_typro;

class TestRegisterSheet : public QObject
{
    Q_OBJECT
private slots:
    void searchPrintedAsTheRegisterOnPaper();
};

void TestRegisterSheet::searchPrintedAsTheRegisterOnPaper()
{
    RegisterFixture f;
    constexpr int kCheques = 2000;
    // Every 50th cheque voided, and one number a blank leaf lost: in the register as the program
    // keeps them (a row of its own with no payment, and its event).
    D_M->transaction([&] {
        QSqlQuery q(QSqlDatabase::database(D_M->connectionName()));
        QVERIFY2(
            q.exec(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                    " INSERT INTO zp (ph, skr, je, yt, nian, yue, ri, fjxx, rq, hkfs)"
                    " SELECT printf('%08d', 30000000 + i), '收款单位' || (i % 37), (i % 900 + 1) || '.' ||"
                    " printf('%02d', i % 100), '货款', '2026', '3', '1', '', date('2026-03-01', '+' || (i % 28) || ' days'),"
                    " '转帐' FROM n WHERE i <> 777")
                    .arg(kCheques)),
            qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO zpls (zpid, sj, czy, fssj) SELECT rowid, '登记', '出纳', rq || ' 09:00:00' FROM zp")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO zpls (zpid, sj, sm, czy, fssj) SELECT rowid, '打印', 'P', '出纳',"
                                      " rq || ' 09:01:00' FROM zp")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO zpls (zpid, sj, sm, czy, fssj) SELECT rowid, '作废', '填错', '出纳',"
                                      " rq || ' 10:00:00' FROM zp WHERE CAST(substr(ph, 5) AS INTEGER) % 50 = 0")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO zp (ph, hkfs, rq) VALUES ('30000777', '转帐', '2026-03-10')")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO zpls (zpid, sj, sm, czy, fssj) SELECT rowid, '遗失', '被盗', '出纳',"
                                      " '2026-03-10 11:00:00' FROM zp WHERE ph = '30000777'")));
    });
    if (QTest::currentTestFailed())
        return;

    f.openSearch();
    f.search(1, QDate(2026, 3, 1), QDate(2026, 3, 31));
    const QString pdf = QStringLiteral("register.pdf");
    f.cheque.prompter.onPage = [&](const std::function<void(QPrinter*)>& paint) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        paint(&printer);
    };
    f.result->Button_zpcx_dy->click();
    const QList<PdfPage> pages = ReadPdfWords(pdf);
    QVERIFY2(pages.size() >= 35 && pages.size() <= 60, qPrintable(QString::number(pages.size())));

    int next = 1;
    qint64 listed = 0; // every amount on the pages, in fen
    qint64 paid = 0;   // those of cheques neither voided nor lost
    int voided = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const PdfPage& page = pages.at(p);
        const QString text = page.text();
        QVERIFY2(text.contains(QStringLiteral("支票登记簿")), qPrintable(QString::number(p)));
        QCOMPARE(page.lineOf(QStringLiteral("收款人")), PdfText(QStringLiteral("票号日期收款人金额用途状态账户")));
        QVERIFY2(text.contains(PdfText(QStringLiteral("第%1页，共%2页").arg(p + 1).arg(pages.size()))),
                 qPrintable(text.right(60)));
        // The rows: each number the next, its amount and state on its line.
        const double headings = page.find(QStringLiteral("收款人")).first().boxMm.bottom();
        for (const PdfWord& w : page.words) {
            // The numbers of the table; the totals under it name the first and the last again.
            if (!w.text.startsWith(QStringLiteral("3000")) || w.text.size() != 8 || w.boxMm.top() < headings ||
                next > kCheques)
                continue;
            QCOMPARE(w.text, QStringLiteral("%1").arg(30000000 + next));
            QStringList line;
            for (const PdfWord& o : page.words)
                if (qAbs(o.boxMm.center().y() - w.boxMm.center().y()) < 1.5 && o.boxMm.left() > w.boxMm.left())
                    line << o.text;
            const QString row = PdfText(line.join(QLatin1Char(' ')));
            if (next == 777) {
                QVERIFY2(row.contains(QStringLiteral("遗失")), qPrintable(row));
            } else {
                qint64 fen = 0;
                const QString amount =
                    QStringLiteral("%1.%2").arg(next % 900 + 1).arg(next % 100, 2, 10, QLatin1Char('0'));
                QVERIFY2(row.contains(GroupedAmount(amount)), qPrintable(row));
                QVERIFY(AmountInFen(amount, &fen));
                listed += fen;
                if (next % 50 == 0) {
                    QVERIFY2(row.contains(QStringLiteral("作废")), qPrintable(row));
                    ++voided;
                } else {
                    QVERIFY2(row.contains(QStringLiteral("已打印")), qPrintable(row));
                    paid += fen;
                }
            }
            ++next;
        }
    }
    QCOMPARE(next, kCheques + 1);
    QCOMPARE(voided, kCheques / 50);
    const QString last = pages.last().text();
    QVERIFY2(last.contains(PdfText(QStringLiteral("起止票号:30000001至30002000"))), qPrintable(last));
    QVERIFY2(
        last.contains(PdfText(QStringLiteral("已打印%1%2").arg(kCheques - 1 - voided).arg(GroupedAmountText(paid)))),
        qPrintable(last));
    QVERIFY2(last.contains(PdfText(QStringLiteral("作废%1").arg(voided))), qPrintable(last));
    QVERIFY2(last.contains(PdfText(QStringLiteral("遗失1"))), qPrintable(last));
    QVERIFY2(last.contains(
                 PdfText(QStringLiteral("%1张，金额￥%2").arg(kCheques - 1 - voided).arg(GroupedAmountText(paid)))),
             qPrintable(last));
    QVERIFY(listed > paid);
}

QTEST_MAIN(TestRegisterSheet)
#include "tst_registersheet.moc"
