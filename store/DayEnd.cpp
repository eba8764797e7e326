#include "store/DayEnd.h"

#include "common/Clock.h"
#include "common/Error.h"
#include "store/ChequeHistory.h"
#include "store/DataModule.h"
#include "store/Query.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>

#include <algorithm>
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
// A value of one line of a close's items: no tab or line break of its own.
QString itemText(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// One item of a close: "key\twhat\tas it stood". The key names the record (a cheque or a
// blank leaf by its row key, an event by its own), so that the same number used twice in a day,
// or an account renamed since, is never taken for a change; what names it to the clerk.
QString itemLine(const QString& key, const QString& what, const QString& value)
{
    return itemText(key) + QLatin1Char('\t') + itemText(what) + QLatin1Char('\t') + itemText(value);
}

struct Item
{
    QString key;
    QString what;
    QString value;
};

QList<Item> splitItems(const QStringList& items)
{
    QList<Item> out;
    for (const QString& line : items) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() >= 3)
            out.append({f.at(0), f.at(1), f.mid(2).join(QLatin1Char(' '))});
        else
            out.append({f.value(0), f.value(0), f.value(1)});
    }
    return out;
}

QString yuan(qint64 fen)
{
    return QStringLiteral("%1%2.%3 元")
        .arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(qAbs(fen) / 100)
        .arg(qAbs(fen) % 100, 2, 10, QLatin1Char('0'));
}

QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}
} // namespace

DayClose DayCloseOf(const DayEnd& day)
{
    DayClose c;
    c.day = day.day;
    c.byOperator = day.byOperator;
    c.cheques = day.chequeCount();
    c.paidCount = day.paidCount;
    c.paidFen = day.paidFen;
    for (const auto& [state, n] : day.countsByState) {
        if (state == QString::fromUtf8(kStateVoided) || state == QString::fromUtf8(kStateLost))
            c.voided += n;
    }
    for (const DayEndAccount& a : day.accounts) {
        for (const DayEndCheque& q : a.cheques)
            c.items << itemLine(
                QStringLiteral("zp%1").arg(q.zpid), QStringLiteral("支票 %1（%2）").arg(q.number, a.name),
                QStringLiteral("%1，%2 元，%3%4")
                    .arg(q.payee, q.amount, q.state, q.reason.isEmpty() ? QString() : QStringLiteral("，") + q.reason));
        for (const DayEndLeaf& l : a.blankLeaves) {
            ++c.blankLeaves;
            c.items << itemLine(QStringLiteral("kb%1").arg(l.zpid),
                                QStringLiteral("空白支票 %1（%2）").arg(l.number, a.name),
                                QStringLiteral("%1，%2").arg(l.event, l.reason));
        }
        for (const DayEndBook& b : a.books) {
            c.skipped += int(b.skipped.size());
            c.blanksLeft += b.blanks;
        }
    }
    for (const DayEndChange& e : day.earlierChanges)
        c.items << itemLine(QStringLiteral("ls%1").arg(e.eventId),
                            QStringLiteral("以前的支票 %1 %2 %3").arg(e.number, e.event, e.time),
                            QStringLiteral("%1，%2 元%3")
                                .arg(e.payee, e.amount, e.note.isEmpty() ? QString() : QStringLiteral("，") + e.note));
    c.head = day.head.hash;
    return c;
}

QList<DayClose> DayCloses(TD_M& dm, const QDate& day, const QString& byOperator)
{
    QList<DayClose> out;
    DmQuery* q = dm.ADOQ_rj;
    const QueryCloser closer(*q);
    q->setStatement(Stmt::D5, {day.toString(Qt::ISODate), byOperator.trimmed()});
    q->open();
    for (q->first(); !q->eof(); q->next()) {
        DayClose c;
        c.rjid = q->field(QStringLiteral("rjid")).toLongLong();
        c.day = QDate::fromString(q->fieldText(QStringLiteral("rq")), Qt::ISODate);
        c.byOperator = q->fieldText(QStringLiteral("fw"));
        c.cheques = q->field(QStringLiteral("zs")).toInt();
        c.paidCount = q->field(QStringLiteral("ffzs")).toInt();
        c.paidFen = q->field(QStringLiteral("ffje")).toLongLong();
        c.voided = q->field(QStringLiteral("zfzs")).toInt();
        c.blankLeaves = q->field(QStringLiteral("kbzf")).toInt();
        c.skipped = q->field(QStringLiteral("qh")).toInt();
        c.blanksLeft = q->field(QStringLiteral("sy")).toInt();
        const QString items = q->fieldText(QStringLiteral("mx"));
        c.items = items.isEmpty() ? QStringList() : items.split(QLatin1Char('\n'));
        c.head = q->fieldText(QStringLiteral("lt"));
        c.closedBy = q->fieldText(QStringLiteral("czy"));
        c.closedAt = q->fieldText(QStringLiteral("fssj"));
        out.append(c);
    }
    return out;
}

DayClose CloseDay(TD_M& dm, const DayEnd& day)
{
    if (!day.day.isValid())
        throw AppError(QStringLiteral("日结的日期无效。"));
    if (day.day > Today())
        throw AppError(QStringLiteral("%1 还没有到，不能日结。").arg(day.day.toString(Qt::ISODate)));
    const DayClose c = DayCloseOf(day);
    qint64 rjid = 0;
    dm.transaction([&] {
        DmQuery* q = dm.ADOQ_rj;
        const QueryCloser closer(*q);
        q->setStatement(Stmt::D4, {c.day.toString(Qt::ISODate), textOrNull(c.byOperator), c.cheques, c.paidCount,
                                   c.paidFen, c.voided, c.blankLeaves, c.skipped, c.blanksLeft,
                                   c.items.join(QLatin1Char('\n')), textOrNull(c.head), dm.operatorName(),
                                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        q->execute();
        q->setStatement(Stmt::D6);
        q->open();
        rjid = q->field(QStringLiteral("rjid")).toLongLong();
    });
    // As the register holds it: on the server the operator and the time are the server's. Another
    // clerk may have closed the same day meanwhile: this close is the one of its own key.
    for (const DayClose& stored : DayCloses(dm, day.day, day.byOperator)) {
        if (stored.rjid == rjid)
            return stored;
    }
    throw AppError(QStringLiteral("日结记录写入后读不到，请重新打开日结。"));
}

QStringList DayCloseDifferences(const DayClose& closed, const DayClose& now)
{
    QStringList out;
    if (closed.cheques != now.cheques)
        out << QStringLiteral("当日登记支票: %1 张 → %2 张").arg(closed.cheques).arg(now.cheques);
    if (closed.paidCount != now.paidCount || closed.paidFen != now.paidFen)
        out << QStringLiteral("支付合计: %1 张 %2 → %3 张 %4")
                   .arg(closed.paidCount)
                   .arg(yuan(closed.paidFen))
                   .arg(now.paidCount)
                   .arg(yuan(now.paidFen));
    if (closed.voided != now.voided)
        out << QStringLiteral("当日支票作废或遗失: %1 张 → %2 张").arg(closed.voided).arg(now.voided);
    if (closed.blankLeaves != now.blankLeaves)
        out << QStringLiteral("作废或遗失的空白支票: %1 张 → %2 张").arg(closed.blankLeaves).arg(now.blankLeaves);
    const QList<Item> before = splitItems(closed.items);
    const QList<Item> after = splitItems(now.items);
    QHash<QString, Item> afterByKey;
    for (const Item& i : after)
        afterByKey.insert(i.key, i);
    QSet<QString> seen;
    for (const Item& i : before) {
        seen.insert(i.key);
        const auto it = afterByKey.constFind(i.key);
        if (it == afterByKey.constEnd())
            out << QStringLiteral("%1: 日结时为“%2”，现在没有了").arg(i.what, i.value);
        else if (it->value != i.value)
            out << QStringLiteral("%1: “%2” → “%3”").arg(it->what, i.value, it->value);
    }
    for (const Item& i : after) {
        if (!seen.contains(i.key))
            out << QStringLiteral("%1: 日结后新增“%2”").arg(i.what, i.value);
    }
    return out;
}

QList<MonthTotal> ReadMonthTotals(TD_M& dm, const QDate& last, int months)
{
    if (!last.isValid() || months < 1)
        throw AppError(QStringLiteral("月度汇总的月份无效。"));
    const QDate lastMonth(last.year(), last.month(), 1);
    QList<MonthTotal> out;
    for (int i = months - 1; i >= 0; --i)
        out.append({lastMonth.addMonths(-i), 0, 0});
    DmQuery* q = dm.ADOQ_yd;
    const QueryCloser closer(*q);
    q->setStatement(Stmt::M1, {out.first().month.toString(QStringLiteral("yyyy-MM")),
                               lastMonth.toString(QStringLiteral("yyyy-MM"))});
    q->open();
    for (q->first(); !q->eof(); q->next()) {
        const QDate month = QDate::fromString(q->fieldText(QStringLiteral("ny")) + QStringLiteral("-01"), Qt::ISODate);
        for (MonthTotal& m : out) {
            if (m.month == month) {
                m.count = q->field(QStringLiteral("zs")).toInt();
                m.fen = q->field(QStringLiteral("fen")).toLongLong();
            }
        }
    }
    return out;
}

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
    QSet<qint64> touchedBooks; // the books the day's cheques and blank leaves belong to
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
            touchedBooks.insert(q->field(QStringLiteral("zpbid")).toLongLong());
        }
    }
    {
        const QueryCloser closer(*q);
        q->setStatement(Stmt::D2, {from, to, who, who});
        q->open();
        for (q->first(); !q->eof(); q->next()) {
            DayEndLeaf leaf;
            leaf.zpid = q->field(QStringLiteral("zpid")).toLongLong();
            leaf.number = q->fieldText(QStringLiteral("ph"));
            leaf.event = q->fieldText(QStringLiteral("sj"));
            leaf.reason = q->fieldText(QStringLiteral("sm"));
            leaf.time = q->fieldText(QStringLiteral("fssj"));
            leaf.byOperator = q->fieldText(QStringLiteral("czy"));
            accountOf(accounts, q->field(QStringLiteral("zhid")).toLongLong()).blankLeaves.append(leaf);
            touchedBooks.insert(q->field(QStringLiteral("zpbid")).toLongLong());
        }
    }
    {
        const QueryCloser closer(*q);
        q->setStatement(Stmt::D3, {from, to, from, who, who});
        q->open();
        for (q->first(); !q->eof(); q->next()) {
            DayEndChange c;
            c.eventId = q->field(QStringLiteral("lsid")).toLongLong();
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

    // Every account shows its books not yet written in to their last leaf, whether or not it wrote
    // a cheque that day: the blank leaves left are counted at the end of every day. A book written
    // in to its last leaf shows on the days it was written in, with any number it skipped (the
    // cheque book panel shows such a leaf always).
    const QList<BankAccount> known = BankAccounts(dm);
    for (const BankAccount& a : known)
        accountOf(accounts, a.zhid);
    QList<ChequeBook> books = OpenChequeBooks(dm);
    QSet<qint64> listed;
    for (const ChequeBook& book : books)
        listed.insert(book.zpbid);
    for (qint64 zpbid : std::as_const(touchedBooks)) {
        if (zpbid != 0 && !listed.contains(zpbid)) {
            books.append(StoredBook(dm, zpbid));
            listed.insert(zpbid);
        }
    }
    std::sort(books.begin(), books.end(), [](const ChequeBook& a, const ChequeBook& b) { return a.zpbid < b.zpbid; });
    for (const ChequeBook& book : books) {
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
