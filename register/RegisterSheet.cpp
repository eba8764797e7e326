#include "register/RegisterSheet.h"

#include "numerals/Amount.h"
#include "print/DayEndSheet.h"
#include "store/ChequeHistory.h"

#include <algorithm>

namespace Zt_typro
{
namespace
{
// The columns of a register row (RegisterExportHeader).
enum Field
{
    Number = 0,
    Date = 1,
    Payee = 2,
    Amount = 3,
    Purpose = 4,
    State = 7,
    Account = 9,
};

QString field(const QStringList& row, Field f)
{
    return f < row.size() ? row.at(f) : QString();
}

// Numbers compare by their length first: "999" before "1000".
bool numberBefore(const QStringList& a, const QStringList& b)
{
    const QString x = field(a, Number);
    const QString y = field(b, Number);
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}
} // namespace

PagedReport RegisterSheet(const QList<QStringList>& rows, const QString& what, const ChainHead& head)
{
    QList<QStringList> ordered = rows;
    std::stable_sort(ordered.begin(), ordered.end(), numberBefore);
    const QString range =
        ordered.isEmpty()
            ? QStringLiteral("无")
            : QStringLiteral("%1 至 %2").arg(field(ordered.first(), Number), field(ordered.last(), Number));
    PagedReport sheet(QStringLiteral("支票登记簿"), QStringLiteral("%1    票号 %2，共 %3 张    登记簿链头: %4")
                                                        .arg(what, range)
                                                        .arg(ordered.size())
                                                        .arg(head.shortText()));
    QList<QStringList> table;
    table.reserve(ordered.size());
    const QList<QString> states = {QString::fromUtf8(kStateUnprinted), QString::fromUtf8(kStatePrinted),
                                   QString::fromUtf8(kStateReprinted), QString::fromUtf8(kStateVoided),
                                   QString::fromUtf8(kStateLost)};
    QList<int> counts(states.size(), 0);
    QList<qint64> amounts(states.size(), 0);
    for (const QStringList& row : ordered) {
        const QString amount = field(row, Amount);
        table << QStringList{field(row, Number),  field(row, Date),
                             field(row, Payee),   amount.isEmpty() ? QString() : GroupedAmount(amount),
                             field(row, Purpose), field(row, State),
                             field(row, Account)};
        const qsizetype s = states.indexOf(field(row, State));
        if (s < 0)
            continue;
        ++counts[s];
        qint64 fen = 0;
        if (AmountInFen(amount, &fen))
            amounts[s] += fen;
    }
    sheet.addTable({{QStringLiteral("票号"), 22},
                    {QStringLiteral("日期"), 22},
                    {QStringLiteral("收款人"), 44},
                    {QStringLiteral("金额"), 26, Qt::AlignRight},
                    {QStringLiteral("用途"), 30},
                    {QStringLiteral("状态"), 14},
                    {QStringLiteral("账户"), 22}},
                   table);

    sheet.addHeading(QStringLiteral("合计"));
    QList<QStringList> totals;
    for (qsizetype s = 0; s < states.size(); ++s)
        totals << QStringList{states.at(s), QString::number(counts.at(s)), GroupedAmountText(amounts.at(s))};
    sheet.addTable({{QStringLiteral("状态"), 30},
                    {QStringLiteral("张数"), 20, Qt::AlignRight},
                    {QStringLiteral("金额"), 40, Qt::AlignRight}},
                   totals);
    const qint64 paid = amounts.at(1) + amounts.at(2);
    sheet.addText(QStringLiteral("起止票号: %1。支付合计（已打印及重打，作废的除外）: %2 张，金额 ￥%3，人民币大写: %4")
                      .arg(range)
                      .arg(counts.at(1) + counts.at(2))
                      .arg(GroupedAmountText(paid), PaidCapitals(paid)));
    sheet.addSignatures({QStringLiteral("制表"), QStringLiteral("审核")});
    return sheet;
}

PagedReport PayeeTotalsSheet(const QList<PayeeTotal>& totals, const QString& what, const ChainHead& head)
{
    PagedReport sheet(
        QStringLiteral("按收款人汇总"),
        QStringLiteral("%1    收款人 %2 个    登记簿链头: %3").arg(what).arg(totals.size()).arg(head.shortText()));
    QList<QStringList> table;
    table.reserve(totals.size());
    qint64 count = 0;
    qint64 fen = 0;
    qint64 voided = 0;
    for (const PayeeTotal& t : totals) {
        table << QStringList{t.payee, QString::number(t.count), GroupedAmountText(t.fen),
                             t.voided ? QString::number(t.voided) : QString()};
        count += t.count;
        fen += t.fen;
        voided += t.voided;
    }
    table << QStringList{QStringLiteral("合计"), QString::number(count), GroupedAmountText(fen),
                         voided ? QString::number(voided) : QString()};
    sheet.addTable({{QStringLiteral("收款人"), 80},
                    {QStringLiteral("张数"), 20, Qt::AlignRight},
                    {QStringLiteral("金额"), 40, Qt::AlignRight},
                    {QStringLiteral("作废张数"), 20, Qt::AlignRight}},
                   table);
    sheet.addText(QStringLiteral("支付合计（已打印及重打，作废的除外）: %1 张，金额 ￥%2，人民币大写: %3")
                      .arg(count)
                      .arg(GroupedAmountText(fen), PaidCapitals(fen)));
    sheet.addSignatures({QStringLiteral("制表"), QStringLiteral("审核")});
    return sheet;
}
} // namespace Zt_typro
