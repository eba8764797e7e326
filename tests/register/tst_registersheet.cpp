// The register on paper through the result panel's 打印登记簿: a search of 2,000 cheques (some
// voided, a blank leaf lost among them) rendered to a real PDF of some forty pages and read back:
// every page with its headings and its number of the whole, every number once and in order, the
// voided and lost numbers in line, and totals that are the sums of the rows.
#include "numerals/Amount.h"
#include "register/ResultPanel.h"
#include "store/ChequeHistory.h"
#include "tests/register/RegisterFixture.h"
#include "tests/support/PdfWords.h"

#include "register/PayeeTotalsDialog.h"

#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QXmlStreamReader>

using namespace Zt_typro;

class TestRegisterSheet : public QObject
{
    Q_OBJECT
private slots:
    void searchPrintedAsTheRegisterOnPaper();
    void searchTotalledByPayee();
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

namespace
{
// The cells of the first sheet of a workbook by reference ("A3"), strings resolved, read with unzip.
QHash<QString, QString> workbookCells(const QString& archive)
{
    const auto part = [&](const QString& name) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, name});
        unzip.waitForFinished(30000);
        return unzip.readAllStandardOutput();
    };
    QStringList strings;
    QXmlStreamReader shared(part(QStringLiteral("xl/sharedStrings.xml")));
    while (!shared.atEnd())
        if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == QLatin1String("t"))
            strings << shared.readElementText();
    QHash<QString, QString> cells;
    QXmlStreamReader sheet(part(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    bool isString = false;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (!sheet.isStartElement())
            continue;
        if (sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            isString = sheet.attributes().value(QLatin1String("t")) == QLatin1String("s");
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            cells.insert(ref, isString ? strings.value(v.toInt()) : v);
        }
    }
    return cells;
}
} // namespace

// 汇总 of a search: one row per payee of the cheques paid, the largest total first, voided ones
// counted apart and a lost blank left out; printed to a real PDF and exported to a workbook, both
// read back.
void TestRegisterSheet::searchTotalledByPayee()
{
    RegisterFixture f;
    const QDate day(2026, 5, 6);
    f.print(day, QStringLiteral("40001"), QStringLiteral("甲公司"), QStringLiteral("100"), QStringLiteral("货款"));
    f.print(day, QStringLiteral("40002"), QStringLiteral("乙公司"), QStringLiteral("1000"), QStringLiteral("货款"));
    f.print(day, QStringLiteral("40003"), QStringLiteral("甲公司"), QStringLiteral("50.5"), QStringLiteral("运费"));
    f.print(day, QStringLiteral("40004"), QStringLiteral("乙公司"), QStringLiteral("30"), QStringLiteral("运费"));
    f.print(day, QStringLiteral("40005"), QStringLiteral("=丙公司"), QStringLiteral("9.99"), QStringLiteral("杂费"));
    QSqlQuery q(QSqlDatabase::database(D_M->connectionName()));
    QVERIFY(q.exec(QStringLiteral("SELECT rowid FROM zp WHERE ph = '40004'")) && q.next());
    AddChequeEvent(*D_M, q.value(0).toLongLong(), ChequeEvent::Voided, QStringLiteral("重复"));
    f.openSearch();
    f.search(1, day, day);

    const QString pdf = QStringLiteral("totals.pdf");
    const QString xlsx = QDir::current().filePath(QStringLiteral("totals.xlsx"));
    f.cheque.prompter.onPage = [&](const std::function<void(QPrinter*)>& paint) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        paint(&printer);
    };
    f.cheque.prompter.fileAnswers.enqueue(xlsx);
    QList<QStringList> grid;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TFrm_hz*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        for (int r = 0; r < dialog->Grid_hz->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < dialog->Grid_hz->columnCount(); ++c)
                row << dialog->Grid_hz->item(r, c)->text();
            grid << row;
        }
        dialog->Button_hz_dy->click();
        dialog->Button_hz_dc->click();
        dialog->Button_hz_gb->click();
    });
    f.result->Button_zpcx_hz->click();
    QVERIFY(shown);
    const QList<QStringList> expected = {
        {QStringLiteral("乙公司"), QStringLiteral("1"), QStringLiteral("1,000.00"), QStringLiteral("1")},
        {QStringLiteral("甲公司"), QStringLiteral("2"), QStringLiteral("150.50"), QString()},
        {QStringLiteral("=丙公司"), QStringLiteral("1"), QStringLiteral("9.99"), QString()},
        {QStringLiteral("合计"), QStringLiteral("4"), QStringLiteral("1,160.49"), QStringLiteral("1")}};
    QCOMPARE(grid, expected);

    const QList<PdfPage> pages = ReadPdfWords(pdf);
    QCOMPARE(pages.size(), 1);
    const PdfPage& page = pages.first();
    QVERIFY2(page.text().contains(PdfText(QStringLiteral("按收款人汇总"))), qPrintable(page.text()));
    QCOMPARE(page.lineOf(QStringLiteral("乙公司")), PdfText(QStringLiteral("乙公司11,000.001")));
    QCOMPARE(page.lineOf(QStringLiteral("甲公司")), PdfText(QStringLiteral("甲公司2150.50")));
    QVERIFY2(page.text().contains(PdfText(QStringLiteral("壹仟壹佰陆拾元肆角玖分"))), qPrintable(page.text()));

    const QHash<QString, QString> cells = workbookCells(xlsx);
    QCOMPARE(cells.value(QStringLiteral("A2")), QStringLiteral("收款人"));
    QCOMPARE(cells.value(QStringLiteral("A3")), QStringLiteral("乙公司"));
    QCOMPARE(cells.value(QStringLiteral("C3")).toDouble(), 1000.0);
    QCOMPARE(cells.value(QStringLiteral("A4")), QStringLiteral("甲公司"));
    QCOMPARE(cells.value(QStringLiteral("B4")).toInt(), 2);
    QCOMPARE(cells.value(QStringLiteral("C4")).toDouble(), 150.5);
    // A payee that looks like a formula stays a text.
    QCOMPARE(cells.value(QStringLiteral("A5")), QStringLiteral("=丙公司"));
    QCOMPARE(cells.value(QStringLiteral("A6")), QStringLiteral("合计"));
    QCOMPARE(cells.value(QStringLiteral("C6")).toDouble(), 1160.49);
}

QTEST_MAIN(TestRegisterSheet)
#include "tst_registersheet.moc"
