#include "print/DayEndSheet.h"

#include "common/Error.h"
#include "numerals/Amount.h"

namespace Zt_typro
{
namespace
{
using Column = PagedReport::Column;

// The time of an event of the day: the day is the sheet's.
QString timeOfDay(const QString& time)
{
    return time.size() > 11 ? time.mid(11) : time;
}

QString orDash(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}
} // namespace

QString PaidCapitals(qint64 fen)
{
    try {
        return AmountToCapitals(QString::number(fen).rightJustified(3, QLatin1Char('0')));
    } catch (const AppError&) {
        return QStringLiteral("（金额过大，无法写成大写）");
    }
}

PagedReport DayEndSheet(const DayEnd& day, const QString& organisation)
{
    const QString who = day.byOperator.isEmpty() ? QStringLiteral("全部操作员") : day.byOperator;
    QString subtitle = QStringLiteral("日期: %1    操作员: %2    登记簿链头: %3")
                           .arg(day.day.toString(QStringLiteral("yyyy年M月d日")), who, day.head.shortText());
    if (!organisation.trimmed().isEmpty())
        subtitle = QStringLiteral("单位: %1    ").arg(organisation.trimmed()) + subtitle;
    PagedReport sheet(QStringLiteral("支票日结单"), subtitle);

    const QList<Column> chequeColumns = {
        {QStringLiteral("票号"), 22},    {QStringLiteral("收款人"), 44}, {QStringLiteral("金额"), 26, Qt::AlignRight},
        {QStringLiteral("用途"), 30},    {QStringLiteral("类型"), 12},   {QStringLiteral("状态"), 14},
        {QStringLiteral("作废原因"), 32}};
    for (const DayEndAccount& a : day.accounts) {
        QString heading = QStringLiteral("账户: %1").arg(a.name);
        QStringList where;
        for (const QString& part : {a.bank, a.number})
            if (!part.trimmed().isEmpty())
                where << part.trimmed();
        if (!where.isEmpty())
            heading += QStringLiteral("（%1）").arg(where.join(QLatin1Char(' ')));
        sheet.addHeading(heading);
        if (a.cheques.isEmpty()) {
            sheet.addText(QStringLiteral("当日没有登记支票。"));
        } else {
            QList<QStringList> rows;
            for (const DayEndCheque& c : a.cheques)
                rows << QStringList{c.number, c.payee, GroupedAmount(c.amount), c.purpose, c.kind, c.state, c.reason};
            sheet.addTable(chequeColumns, rows);
        }
        if (!a.blankLeaves.isEmpty()) {
            sheet.addText(QStringLiteral("作废或遗失的空白支票:"));
            QList<QStringList> rows;
            for (const DayEndLeaf& l : a.blankLeaves)
                rows << QStringList{l.number, l.event, l.reason, timeOfDay(l.time), l.byOperator};
            sheet.addTable({{QStringLiteral("票号"), 24},
                            {QStringLiteral("事件"), 14},
                            {QStringLiteral("原因"), 76},
                            {QStringLiteral("时间"), 20},
                            {QStringLiteral("操作员"), 26}},
                           rows);
        }
        if (!a.books.isEmpty()) {
            sheet.addText(QStringLiteral("支票簿（制表时）:"));
            QList<QStringList> rows;
            for (const DayEndBook& b : a.books)
                rows << QStringList{QStringLiteral("%1 至 %2").arg(b.book.first, b.book.last), b.book.kind,
                                    orDash(b.lastUsed), QString::number(b.blanks),
                                    b.skipped.isEmpty() ? QStringLiteral("无") : b.skipped.join(QStringLiteral("、"))};
            sheet.addTable({{QStringLiteral("号码"), 44},
                            {QStringLiteral("类型"), 14},
                            {QStringLiteral("最后使用"), 24},
                            {QStringLiteral("剩余空白"), 20, Qt::AlignRight},
                            {QStringLiteral("跳号"), 78}},
                           rows);
        }
    }
    if (day.accounts.isEmpty())
        sheet.addText(QStringLiteral("当日没有登记支票，也没有支票簿。"));

    sheet.addHeading(QStringLiteral("当日对以前支票的改动"));
    if (day.earlierChanges.isEmpty()) {
        sheet.addText(QStringLiteral("无。"));
    } else {
        QList<QStringList> rows;
        for (const DayEndChange& c : day.earlierChanges)
            rows << QStringList{c.number, c.payee, GroupedAmount(c.amount), c.registered.left(10),
                                c.event,  c.note,  timeOfDay(c.time),       c.byOperator};
        sheet.addTable({{QStringLiteral("票号"), 20},
                        {QStringLiteral("收款人"), 28},
                        {QStringLiteral("金额"), 22, Qt::AlignRight},
                        {QStringLiteral("登记日期"), 20},
                        {QStringLiteral("事件"), 12},
                        {QStringLiteral("说明"), 38},
                        {QStringLiteral("时间"), 20},
                        {QStringLiteral("操作员"), 20}},
                       rows);
    }

    sheet.addHeading(QStringLiteral("合计"));
    QStringList counts;
    for (const auto& [state, n] : day.countsByState)
        counts << QStringLiteral("%1 %2 张").arg(state).arg(n);
    sheet.addText(
        QStringLiteral("当日登记支票 %1 张: %2。").arg(day.chequeCount()).arg(counts.join(QStringLiteral("，"))));
    sheet.addText(QStringLiteral("支付合计（已打印及重打，作废的除外）: %1 张，金额 ￥%2，人民币大写: %3")
                      .arg(day.paidCount)
                      .arg(GroupedAmountText(day.paidFen), PaidCapitals(day.paidFen)));
    sheet.addSignatures({QStringLiteral("出纳"), QStringLiteral("复核")});
    return sheet;
}
} // namespace Zt_typro
