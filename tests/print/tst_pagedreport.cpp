// The register's paged sheets on real PDFs read back: a table running over many pages keeps its
// headings and every row in order, each page numbered of the whole; the day-end sheet prints its
// counts, totals in figures and in capitals, the numbers skipped, the chain head and the
// signature line.
#include "print/DayEndSheet.h"
#include "print/PagedReport.h"
#include "store/ChequeHistory.h"
#include "tests/support/PdfWords.h"
#include "tests/support/TestEnv.h"

#include <QApplication>
#include <QTest>

using namespace Zt_typro;

namespace
{
// The line of the first word that starts with anchor, on whichever page it is.
QString lineOf(const QList<PdfPage>& pages, const QString& anchor)
{
    for (const PdfPage& page : pages)
        if (const QString line = page.lineOf(anchor); !line.isEmpty())
            return line;
    return {};
}
} // namespace

class TestPagedReport : public QObject
{
    Q_OBJECT
private slots:
    void longTableKeepsHeadingsAndOrder();
    void dayEndSheetSaysWhatTheDayHeld();
};

void TestPagedReport::longTableKeepsHeadingsAndOrder()
{
    TempWorkDir work;
    constexpr int kRows = 2000;
    PagedReport report(QStringLiteral("支票登记簿"), QStringLiteral("2026年1月1日 至 2026年12月31日"));
    QList<QStringList> rows;
    qint64 fen = 0;
    for (int i = 0; i < kRows; ++i) {
        rows << QStringList{QStringLiteral("N%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                            QStringLiteral("收款单位%1").arg(i % 13), QStringLiteral("%1.00").arg(i % 500 + 1)};
        fen += (i % 500 + 1) * 100;
    }
    report.addTable(
        {{QStringLiteral("票号"), 30}, {QStringLiteral("收款人"), 60}, {QStringLiteral("金额"), 30, Qt::AlignRight}},
        rows);
    report.addText(QStringLiteral("合计 %1.00").arg(fen / 100));
    const QString pdf = QStringLiteral("register.pdf");
    WritePagedReportPdf(report, pdf);
    const QList<PdfPage> pages = ReadPdfWords(pdf);
    QVERIFY2(pages.size() >= 30, qPrintable(QString::number(pages.size())));
    int next = 1;
    for (int p = 0; p < pages.size(); ++p) {
        const PdfPage& page = pages.at(p);
        QCOMPARE(qRound(page.sizeMm.width()), 210);
        QCOMPARE(qRound(page.sizeMm.height()), 297);
        const QString text = page.text();
        QVERIFY2(text.contains(QStringLiteral("支票登记簿")), qPrintable(QString::number(p)));
        QVERIFY2(text.contains(QStringLiteral("票号收款人金额")), qPrintable(page.dump()));
        QVERIFY2(text.contains(PdfText(QStringLiteral("第%1页，共%2页").arg(p + 1).arg(pages.size()))),
                 qPrintable(text.right(80)));
        // The page's numbers follow on from the last page's, none missed, none twice.
        for (const PdfWord& w : page.words) {
            if (w.text.startsWith(QLatin1Char('N'))) {
                QCOMPARE(w.text, QStringLiteral("N%1").arg(next, 6, 10, QLatin1Char('0')));
                ++next;
            }
        }
    }
    QCOMPARE(next, kRows + 1);
    QVERIFY(pages.last().text().contains(QStringLiteral("合计%1.00").arg(fen / 100)));
}

void TestPagedReport::dayEndSheetSaysWhatTheDayHeld()
{
    TempWorkDir work;
    DayEnd day;
    day.day = QDate(2026, 12, 11);
    day.byOperator = QStringLiteral("出纳甲");
    DayEndAccount a;
    a.zhid = 1;
    a.name = QStringLiteral("基本户");
    a.bank = QStringLiteral("工行");
    a.number = QStringLiteral("1234");
    const QList<QPair<QString, QString>> written = {{QStringLiteral("1001"), QStringLiteral("100.00")},
                                                    {QStringLiteral("1002"), QStringLiteral("200.50")},
                                                    {QStringLiteral("1003"), QStringLiteral("300.00")},
                                                    {QStringLiteral("1005"), QStringLiteral("400.00")},
                                                    {QStringLiteral("1006"), QStringLiteral("500.25")}};
    for (const auto& [ph, je] : written) {
        DayEndCheque c;
        c.number = ph;
        c.payee = QStringLiteral("单位") + ph;
        c.amount = je;
        c.purpose = QStringLiteral("货款");
        c.kind = QStringLiteral("转帐");
        c.state = QString::fromUtf8(ph == QLatin1String("1003") ? kStateVoided : kStatePrinted);
        if (ph == QLatin1String("1003"))
            c.reason = QStringLiteral("金额写错");
        a.cheques << c;
    }
    a.blankLeaves << DayEndLeaf{0,
                                QStringLiteral("1008"),
                                QStringLiteral("遗失"),
                                QStringLiteral("被盗"),
                                QStringLiteral("2026-12-11 15:00:00"),
                                QStringLiteral("出纳甲")};
    DayEndBook book;
    book.book.first = QStringLiteral("1001");
    book.book.last = QStringLiteral("1025");
    book.book.kind = QStringLiteral("转帐");
    book.blanks = 19;
    book.lastUsed = QStringLiteral("1006");
    book.skipped = {QStringLiteral("1004")};
    a.books << book;
    day.accounts << a;
    day.earlierChanges << DayEndChange{0,
                                       QStringLiteral("0999"),
                                       QStringLiteral("旧单位"),
                                       QStringLiteral("50.00"),
                                       QStringLiteral("2026-12-10 09:00:00"),
                                       QStringLiteral("作废"),
                                       QStringLiteral("重复付款"),
                                       QStringLiteral("2026-12-11 16:00:00"),
                                       QStringLiteral("出纳甲")};
    day.countsByState = {{QString::fromUtf8(kStateUnprinted), 0},
                         {QString::fromUtf8(kStatePrinted), 4},
                         {QString::fromUtf8(kStateReprinted), 0},
                         {QString::fromUtf8(kStateVoided), 1},
                         {QString::fromUtf8(kStateLost), 0}};
    day.paidCount = 4;
    day.paidFen = 120075;
    day.head = {42, QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef")};

    const QString pdf = QStringLiteral("dayend.pdf");
    WritePagedReportPdf(DayEndSheet(day, QStringLiteral("某某有限公司")), pdf);
    const QList<PdfPage> pages = ReadPdfWords(pdf);
    QVERIFY(!pages.isEmpty());
    QString all;
    for (const PdfPage& p : pages)
        all += p.text();
    for (const QString& expected :
         {QStringLiteral("支票日结单"), QStringLiteral("单位:某某有限公司"), QStringLiteral("2026年12月11日"),
          QStringLiteral("操作员:出纳甲"), QStringLiteral("第42条·0123456789abcdef"), QStringLiteral("账户:基本户"),
          QStringLiteral("1008遗失被盗15:00:00出纳甲"), QStringLiteral("当日登记支票5张"), QStringLiteral("已打印4张"),
          QStringLiteral("作废1张"), QStringLiteral("4张，金额￥1,200.75"),
          QStringLiteral("人民币大写:壹仟贰佰元柒角伍分"), QStringLiteral("出纳:"), QStringLiteral("复核:"),
          QStringLiteral("第1页，共%1页").arg(pages.size())})
        QVERIFY2(all.contains(PdfText(expected)), qPrintable(expected + QStringLiteral(" not in ") + all));
    // Each row on its line, its cells in the columns' order.
    QCOMPARE(lineOf(pages, QStringLiteral("1003")), QStringLiteral("1003单位1003300.00货款转帐作废金额写错"));
    QCOMPARE(lineOf(pages, QStringLiteral("1005")), QStringLiteral("1005单位1005400.00货款转帐已打印"));
    QCOMPARE(lineOf(pages, QStringLiteral("1025")), QStringLiteral("1001至1025转帐1006191004"));
    QCOMPARE(lineOf(pages, QStringLiteral("0999")),
             QStringLiteral("0999旧单位50.002026-12-10作废重复付款16:00:00出纳甲"));
}

QTEST_MAIN(TestPagedReport)
#include "tst_pagedreport.moc"
