#include "store/DayEnd.h"

#include "common/Error.h"
#include "store/ChequeHistory.h"
#include "store/DataModule.h"
#include "store/Query.h"

#include <QSqlDatabase>

#include <map>

namespace Zt_typro
{
namespace
{
// The day as the history's times bound it: from its start to the next day's.
QString dayStart(const QDate& day)
{
    return day.toString(Qt::ISODate);
}

DayEndAccount& accountOf(std::map<qint64, DayEndAccount>& accounts, qint64 zhid)
{
    DayEndAccount& a = accounts[zhid];
    a.zhid = zhid;
    return a;
}
} // namespace

int DayEnd::chequeCount() const
{
    int n = 0;
    for (const DayEndAccount& a : accounts)
        n += int(a.cheques.size());
    return n;
}

qint64 StoredAmountFen(const QString& amount)
{
    QString text = amount.trimmed();
    text.remove(QLatin1Char(','));
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    if (whole.isEmpty() || fraction.size() > 2 || whole.size() > 15)
        return 0;
    for (const QString& part : {whole, fraction})
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return 0;
    fraction = fraction.leftJustified(2, QLatin1Char('0'));
    return whole.toLongLong() * 100 + fraction.toLongLong();
}

DayEnd ReadDayEnd(TD_M& dm, const QDate& day, const QString& byOperator)
{
    if (!day.isValid())
        throw AppError(QStringLiteral("日结的日期无效。"));
    DayEnd out;
    out.day = day;
    out.byOperator = byOperator.trimmed();
    const QString from = dayStart(day);
    const QString to = dayStart(day.addDays(1));
    const QString who = out.byOperator;

    std::map<qint64, DayEndAccount> accounts;
    std::map<QString, int> counts;
    DmQuery* q = dm.ADOQ_rj;
    {
        const QueryCloser closer(*q);
        q->setStatement(Stmt::D1, {from, to, who, who});
        q->open();
        for (q->first(); !q->eof(); q->next()) {
            DayEndCheque c;
            c.zpid = q->field(QStringLiteral("zpid")).toLongLong();
            c.number = q->fieldText(QStringLiteral("ph"));
            c.payee = q->fieldText(QStringLiteral("skr"));
            c.amount = q->fieldText(QStringLiteral("je"));
            c.purpose = q->fieldText(QStringLiteral("yt"));
            c.kind = q->fieldText(QStringLiteral("hkfs"));
            c.state = q->fieldText(QStringLiteral("zt"));
            c.time = q->fieldText(QStringLiteral("fssj"));
            c.byOperator = q->fieldText(QStringLiteral("czy"));
            c.reason = q->fieldText(QStringLiteral("yy"));
            ++counts[c.state];
            if (c.state == QString::fromUtf8(kStatePrinted) || c.state == QString::fromUtf8(kStateReprinted)) {
                ++out.paidCount;
                out.paidFen += StoredAmountFen(c.amount);
            }
            accountOf(accounts, q->field(QStringLiteral("zhid")).toLongLong()).cheques.append(c);
        }
    }
    {
        const QueryCloser closer(*q);
        q->setStatement(Stmt::D2, {from, to, who, who});
        q->open();
        for (q->first(); !q->eof(); q->next()) {
            DayEndLeaf leaf;
            leaf.number = q->fieldText(QStringLiteral("ph"));
            leaf.event = q->fieldText(QStringLiteral("sj"));
            leaf.reason = q->fieldText(QStringLiteral("sm"));
            leaf.time = q->fieldText(QStringLiteral("fssj"));
            leaf.byOperator = q->fieldText(QStringLiteral("czy"));
            accountOf(accounts, q->field(QStringLiteral("zhid")).toLongLong()).blankLeaves.append(leaf);
        }
    }
    {
        const QueryCloser closer(*q);
        q->setStatement(Stmt::D3, {from, to, from, who, who});
        q->open();
        for (q->first(); !q->eof(); q->next()) {
            DayEndChange c;
            c.number = q->fieldText(QStringLiteral("ph"));
            c.payee = q->fieldText(QStringLiteral("skr"));
            c.amount = q->fieldText(QStringLiteral("je"));
            c.registered = q->fieldText(QStringLiteral("djsj"));
            c.event = q->fieldText(QStringLiteral("sj"));
            c.note = q->fieldText(QStringLiteral("sm"));
            c.time = q->fieldText(QStringLiteral("fssj"));
            c.byOperator = q->fieldText(QStringLiteral("czy"));
            out.earlierChanges.append(c);
        }
    }

    // Every account shows its books, whether or not it wrote a cheque that day: the blank
    // leaves left are counted at the end of every day.
    const QList<BankAccount> known = BankAccounts(dm);
    for (const BankAccount& a : known)
        accountOf(accounts, a.zhid);
    for (const ChequeBook& book : ChequeBooks(dm)) {
        DayEndBook b;
        b.book = book;
        b.lastUsed = CountBook(dm, book).lastUsed;
        // A book's numbers are of one width: they compare as texts.
        for (const BookLeaf& leaf : BookLeaves(dm, book)) {
            if (leaf.state != QString::fromUtf8(kLeafBlank))
                continue;
            ++b.blanks;
            if (!b.lastUsed.isEmpty() && leaf.number < b.lastUsed)
                b.skipped << leaf.number;
        }
        if (b.blanks > 0 || !b.skipped.isEmpty())
            accountOf(accounts, book.zhid).books.append(b);
    }
    for (auto& [zhid, a] : accounts) {
        for (const BankAccount& k : known) {
            if (k.zhid == zhid) {
                a.name = k.name;
                a.bank = k.bank;
                a.number = k.number;
            }
        }
        // An account with nothing to show (none of the day's cheques, no book) is left out.
        if (a.cheques.isEmpty() && a.blankLeaves.isEmpty() && a.books.isEmpty())
            continue;
        if (zhid == 0)
            a.name = QStringLiteral("未指定账户");
        out.accounts.append(a);
    }

    for (const char* state : {kStateUnprinted, kStatePrinted, kStateReprinted, kStateVoided, kStateLost})
        out.countsByState.append({QString::fromUtf8(state), counts[QString::fromUtf8(state)]});
    out.head = ReadChainHead(QSqlDatabase::database(dm.connectionName(), false));
    return out;
}
} // namespace Zt_typro
