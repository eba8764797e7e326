#include "store/ChequeBooks.h"

#include "common/Clock.h"
#include "common/Error.h"
#include "store/ChequeHistory.h"
#include "store/DataModule.h"
#include "store/Settings.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace Zt_typro
{
namespace
{
// The value of a leaf number: digits only, at most 18 of them (well inside 64 bits).
std::optional<qulonglong> leafValue(const QString& number)
{
    if (number.isEmpty() || number.size() > 18)
        return std::nullopt;
    for (const QChar c : number)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return number.toULongLong();
}

QString leafText(qulonglong value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

ChequeBook bookFromQuery(DmQuery& q)
{
    ChequeBook b;
    b.zpbid = q.field(QStringLiteral("zpbid")).toLongLong();
    b.zhid = q.field(QStringLiteral("zhid")).toLongLong();
    b.accountName = q.fieldText(QStringLiteral("mc"));
    b.kind = q.fieldText(QStringLiteral("hkfs"));
    b.first = q.fieldText(QStringLiteral("qs"));
    b.last = q.fieldText(QStringLiteral("zz"));
    b.bought = q.fieldText(QStringLiteral("gmrq"));
    b.byOperator = q.fieldText(QStringLiteral("czy"));
    return b;
}

// The books a statement of B1's columns lists.
QList<ChequeBook> booksOf(TD_M& dm, Stmt statement)
{
    DmQuery* q = dm.ADOQ_zpb;
    const QueryCloser closer(*q);
    q->setStatement(statement);
    q->open();
    QList<ChequeBook> books;
    for (q->first(); !q->eof(); q->next())
        books.append(bookFromQuery(*q));
    return books;
}

// The last leaf used of a book: the highest number written on it; empty for none.
QString lastUsed(TD_M& dm, qint64 zpbid)
{
    DmQuery* q = dm.ADOQ_zpb;
    const QueryCloser closer(*q);
    q->setStatement(Stmt::B5, {zpbid});
    q->open();
    return q->recordCount() > 0 ? q->fieldText(QStringLiteral("ph")) : QString();
}

// Whether the register holds a cheque or a blank leaf under number.
bool numberRegistered(TD_M& dm, const QString& number)
{
    DmQuery* q = dm.ADOQ_zp_up;
    const QueryCloser closer(*q);
    q->setStatement(Stmt::B10, {number});
    q->open();
    return q->field(QStringLiteral("n")).toLongLong() > 0;
}
} // namespace

QList<BankAccount> BankAccounts(TD_M& dm)
{
    DmQuery* q = dm.ADOQ_zh;
    const QueryCloser closer(*q);
    q->setStatement(Stmt::A1);
    q->open();
    QList<BankAccount> accounts;
    for (q->first(); !q->eof(); q->next())
        accounts.append({q->field(QStringLiteral("zhid")).toLongLong(), q->fieldText(QStringLiteral("mc")),
                         q->fieldText(QStringLiteral("fkhmc")), q->fieldText(QStringLiteral("cprzh")),
                         q->field(QStringLiteral("mr")).toInt() != 0});
    return accounts;
}

qint64 AddBankAccount(TD_M& dm, const BankAccount& account)
{
    const QString name = TrimText(account.name);
    if (name.isEmpty())
        throw AppError(QStringLiteral("账户名称不能为空，没有保存。"));
    qint64 zhid = 0;
    dm.transaction([&] {
        const QList<BankAccount> before = BankAccounts(dm);
        for (const BankAccount& other : before)
            if (other.name == name)
                throw AppError(QStringLiteral("已经有名为“%1”的账户，没有保存。").arg(name));
        DmQuery* q = dm.ADOQ_zh;
        const QueryCloser closer(*q);
        q->setStatement(Stmt::A2, {name, TrimText(account.bank), TrimText(account.number)});
        q->execute();
        for (const BankAccount& stored : BankAccounts(dm))
            if (stored.name == name)
                zhid = stored.zhid;
        if (before.isEmpty() || account.isDefault)
            SetDefaultAccount(dm, zhid);
    });
    return zhid;
}

bool AccountInUse(TD_M& dm, qint64 zhid)
{
    DmQuery* q = dm.ADOQ_zh;
    const QueryCloser closer(*q);
    q->setStatement(Stmt::A5, {zhid, zhid});
    q->open();
    return q->field(QStringLiteral("n")).toLongLong() > 0;
}

void UpdateBankAccount(TD_M& dm, const BankAccount& account)
{
    const QString name = TrimText(account.name);
    if (name.isEmpty())
        throw AppError(QStringLiteral("账户名称不能为空，没有保存。"));
    dm.transaction([&] {
        const QList<BankAccount> accounts = BankAccounts(dm);
        const BankAccount* stored = nullptr;
        for (const BankAccount& a : accounts) {
            if (a.zhid == account.zhid)
                stored = &a;
            else if (a.name == name)
                throw AppError(QStringLiteral("已经有名为“%1”的账户，没有保存。").arg(name));
        }
        if (!stored)
            throw AppError(QStringLiteral("没有这个账户（可能已被另一个操作员改动），请重新打开银行账户。"));
        const QString bank = TrimText(account.bank);
        const QString number = TrimText(account.number);
        if ((bank != stored->bank || number != stored->number) && AccountInUse(dm, account.zhid))
            throw AppError(QStringLiteral("账户“%1”已经有支票簿或支票，付款行名称和出票人帐号不能再改（已打印的支票"
                                          "用的是原来的）。如账户有变，请新增一个账户。")
                               .arg(stored->name));
        DmQuery* q = dm.ADOQ_zh;
        const QueryCloser closer(*q);
        q->setStatement(Stmt::A3, {name, bank, number, account.zhid});
        q->execute();
    });
}

void SetDefaultAccount(TD_M& dm, qint64 zhid)
{
    DmQuery* q = dm.ADOQ_zh;
    const QueryCloser closer(*q);
    q->setStatement(Stmt::A4, {zhid});
    q->execute();
}

int ChequeBook::leafCount() const
{
    const auto a = leafValue(first);
    const auto b = leafValue(last);
    // A book the program would not have taken (a register changed outside it) has no leaves.
    if (!a || !b || *b < *a || *b - *a >= qulonglong(kMaxLeaves) || first.size() != last.size())
        return 0;
    return int(*b - *a + 1);
}

QString ChequeBook::leafNumber(int index) const
{
    return leafText(leafValue(first).value_or(0) + qulonglong(index), int(first.size()));
}

int ChequeBook::indexOf(const QString& number) const
{
    if (number.size() != first.size())
        return -1;
    const auto n = leafValue(number);
    const auto a = leafValue(first);
    const auto b = leafValue(last);
    if (!n || !a || !b || *n < *a || *n > *b || *n - *a >= qulonglong(leafCount()))
        return -1;
    return int(*n - *a);
}

QList<ChequeBook> ChequeBooks(TD_M& dm)
{
    return booksOf(dm, Stmt::B1);
}

QList<ChequeBook> OpenChequeBooks(TD_M& dm)
{
    return booksOf(dm, Stmt::B12);
}

ChequeBook StoredBook(TD_M& dm, qint64 zpbid)
{
    DmQuery* q = dm.ADOQ_zpb;
    const QueryCloser closer(*q);
    q->setStatement(Stmt::B7, {zpbid});
    q->open();
    if (q->recordCount() == 0)
        throw AppError(QStringLiteral("登记簿中没有这本支票簿（可能数据已恢复成另一份），请重新打开支票簿。"));
    return bookFromQuery(*q);
}

QString BookRangeProblem(const QString& first, const QString& last)
{
    const auto a = leafValue(first);
    const auto b = leafValue(last);
    if (!a || !b)
        return QStringLiteral("起始号码和终止号码只能由数字组成（最多 18 位），照支票上印的号码填写。");
    if (first.size() != last.size())
        return QStringLiteral("起始号码 %1 和终止号码 %2 的位数不同：同一本支票簿的号码位数相同（前面的 0 也要填）。")
            .arg(first, last);
    if (*b < *a)
        return QStringLiteral("终止号码 %1 小于起始号码 %2。").arg(last, first);
    if (*b - *a + 1 > qulonglong(kMaxLeaves))
        return QStringLiteral("%1 至 %2 共有 %3 张，一本支票簿最多 %4 张。请检查号码。")
            .arg(first, last)
            .arg(*b - *a + 1)
            .arg(kMaxLeaves);
    return {};
}

qint64 BuyChequeBook(TD_M& dm, qint64 zhid, const QString& kind, const QString& first, const QString& last,
                     const QDate& bought)
{
    if (kind != QString::fromUtf8(kTransferBook) && kind != QString::fromUtf8(kCashBook))
        throw AppError(QStringLiteral("支票类型只能是转帐或现金。"));
    if (const QString problem = BookRangeProblem(first, last); !problem.isEmpty())
        throw AppError(problem + QStringLiteral("没有保存。"));
    if (!bought.isValid())
        throw AppError(QStringLiteral("购入日期不是有效的日期，没有保存。"));
    qint64 zpbid = 0;
    dm.transaction([&] {
        bool known = false;
        for (const BankAccount& a : BankAccounts(dm))
            known = known || a.zhid == zhid;
        if (!known)
            throw AppError(QStringLiteral("没有这个账户（可能已被另一个操作员改动），没有保存。"));
        DmQuery* q = dm.ADOQ_zpb;
        const QueryCloser closer(*q);
        q->setStatement(Stmt::B3, {zhid, first, last, first});
        q->open();
        if (q->recordCount() > 0)
            throw AppError(QStringLiteral("%1 至 %2 与本账户已有的%3支票簿 %4 至 %5 有相同的号码，没有保存。")
                               .arg(first, last, q->fieldText(QStringLiteral("hkfs")),
                                    q->fieldText(QStringLiteral("qs")), q->fieldText(QStringLiteral("zz"))));
        q->close();
        q->setStatement(Stmt::B2, {zhid, kind, first, last, bought, dm.operatorName(),
                                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
        q->execute();
        q->setStatement(Stmt::B3, {zhid, first, first, first});
        q->open();
        zpbid = q->field(QStringLiteral("zpbid")).toLongLong();
        q->close();
        // The cheques already registered under its numbers were written on its leaves.
        if (!dm.isShared()) {
            q->setStatement(Stmt::B11, {zhid, zpbid, first, first, last});
            q->execute();
        }
    });
    return zpbid;
}

QList<BookLeaf> BookLeaves(TD_M& dm, const ChequeBook& book)
{
    const int count = book.leafCount();
    QList<BookLeaf> leaves;
    leaves.reserve(count);
    for (int i = 0; i < count; ++i) {
        BookLeaf blank;
        blank.number = book.leafNumber(i);
        blank.state = QString::fromUtf8(kLeafBlank);
        leaves.append(blank);
    }
    DmQuery* q = dm.ADOQ_zpb;
    const QueryCloser closer(*q);
    q->setStatement(Stmt::B6, {book.zpbid});
    q->open();
    // In the order the cheques were stored: a number used again shows its latest cheque.
    for (q->first(); !q->eof(); q->next()) {
        const int index = book.indexOf(q->fieldText(QStringLiteral("ph")));
        if (index < 0)
            continue;
        BookLeaf& leaf = leaves[index];
        leaf.zpid = q->field(QStringLiteral("zpid")).toLongLong();
        leaf.state = q->fieldText(QStringLiteral("zt"));
        leaf.time = q->fieldText(QStringLiteral("fssj"));
        leaf.byOperator = q->fieldText(QStringLiteral("czy"));
        leaf.payee = q->fieldText(QStringLiteral("skr"));
        leaf.amount = q->fieldText(QStringLiteral("je"));
        leaf.reason = q->fieldText(QStringLiteral("sm"));
    }
    return leaves;
}

QString BookCounts::state() const
{
    return blanks > 0 ? QStringLiteral("在用") : QStringLiteral("用完");
}

BookCounts CountBook(TD_M& dm, const ChequeBook& book)
{
    // From the book's leaves used alone (an index's worth of rows), not from every leaf.
    DmQuery* q = dm.ADOQ_zpb;
    const QueryCloser closer(*q);
    q->setStatement(Stmt::B9, {book.zpbid, book.zpbid});
    q->open();
    BookCounts counts;
    counts.leaves = book.leafCount();
    const int taken = q->field(QStringLiteral("n")).toInt();
    counts.voided = q->field(QStringLiteral("voided")).toInt();
    counts.used = taken - counts.voided;
    counts.blanks = std::max(0, counts.leaves - taken);
    // Gaps: the blank leaves below the last one written on (a blank leaf voided above it is none).
    counts.lastUsed = q->fieldText(QStringLiteral("last"));
    const int last = counts.lastUsed.isEmpty() ? -1 : book.indexOf(counts.lastUsed);
    counts.gaps = std::max(0, last + 1 - q->field(QStringLiteral("upto")).toInt());
    return counts;
}

ProposedLeaf NextBlankLeaf(TD_M& dm, qint64 zhid, const QString& kind)
{
    // The books with a leaf above their last written one, in the order they were bought.
    struct Candidate
    {
        qint64 zpbid;
        QString first;
        QString last;
        QString written;
    };
    QList<Candidate> candidates;
    DmQuery* q = dm.ADOQ_zpb;
    const QueryCloser closer(*q);
    q->setStatement(Stmt::B4, {zhid, kind});
    q->open();
    for (q->first(); !q->eof(); q->next()) {
        ChequeBook book;
        book.first = q->fieldText(QStringLiteral("qs"));
        book.last = q->fieldText(QStringLiteral("zz"));
        const QString last = q->fieldText(QStringLiteral("last"));
        const qint64 zpbid = q->field(QStringLiteral("zpbid")).toLongLong();
        candidates.append({zpbid, book.first, book.last, last});
    }
    q->close();
    // Above the last leaf written on: a leaf the register already holds (a blank one voided or
    // lost, a cheque registered before the book was) is no blank leaf, and is stepped over.
    for (const Candidate& c : std::as_const(candidates)) {
        ChequeBook book;
        book.first = c.first;
        book.last = c.last;
        for (int index = c.written.isEmpty() ? 0 : book.indexOf(c.written) + 1; index >= 0 && index < book.leafCount();
             ++index) {
            const QString number = book.leafNumber(index);
            if (!numberRegistered(dm, number))
                return {c.zpbid, number};
        }
    }
    return {};
}

std::optional<LeafPlace> BookOfNumber(TD_M& dm, qint64 zhid, const QString& number)
{
    if (!leafValue(number))
        return std::nullopt;
    LeafPlace place;
    {
        DmQuery* q = dm.ADOQ_zpb;
        const QueryCloser closer(*q);
        q->setStatement(Stmt::B3, {zhid, number, number, number});
        q->open();
        if (q->recordCount() == 0)
            return std::nullopt;
        place.book.zpbid = q->field(QStringLiteral("zpbid")).toLongLong();
        place.book.zhid = zhid;
        place.book.kind = q->fieldText(QStringLiteral("hkfs"));
        place.book.first = q->fieldText(QStringLiteral("qs"));
        place.book.last = q->fieldText(QStringLiteral("zz"));
    }
    place.lastUsed = lastUsed(dm, place.book.zpbid);
    const int at = place.book.indexOf(number);
    const int last = place.lastUsed.isEmpty() ? -1 : place.book.indexOf(place.lastUsed);
    place.skipped = at > last + 1 ? at - last - 1 : 0;
    return place;
}

bool BlankLeafVoided(TD_M& dm, qint64 zhid, const QString& number)
{
    DmQuery* q = dm.ADOQ_zpb;
    const QueryCloser closer(*q);
    Q_UNUSED(zhid);
    q->setStatement(Stmt::Y2, {number});
    q->open();
    return q->field(QStringLiteral("n")).toLongLong() > 0;
}

QString BlankLeafVoidedText(const QString& number)
{
    return QStringLiteral("票号 %1 是已经作废或遗失的空白支票，不能再登记和打印。请核对票号。").arg(number);
}

QStringList BlankLeafReasons()
{
    return {QStringLiteral("损坏"), QStringLiteral("遗失"), QStringLiteral("被盗"), QStringLiteral("其他")};
}

qint64 VoidBlankLeaf(TD_M& dm, const ChequeBook& book, const QString& number, bool lost, const QString& reason)
{
    const QString why = reason.trimmed();
    if (why.isEmpty())
        throw AppError(QStringLiteral("请填写作废原因。"));
    if (book.indexOf(number) < 0)
        throw AppError(QStringLiteral("票号 %1 不在这本支票簿 (%2 至 %3) 中。").arg(number, book.first, book.last));
    const ChequeEvent event = lost ? ChequeEvent::Lost : ChequeEvent::Voided;
    qint64 zpid = 0;
    dm.transaction([&] {
        DmQuery* q = dm.ADOQ_zpb;
        const QueryCloser closer(*q);
        q->setStatement(Stmt::B8, {book.zpbid});
        q->open();
        q->close();
        const QList<BookLeaf> leaves = BookLeaves(dm, book);
        const BookLeaf& leaf = leaves.at(book.indexOf(number));
        if (leaf.state != QString::fromUtf8(kLeafBlank))
            throw AppError(QStringLiteral("票号 %1 不是空白支票（%2），没有作废。已写过的支票请在票据查询中作废。")
                               .arg(number, leaf.state));
        // A cheque of the number registered outside the book was written on this leaf.
        if (numberRegistered(dm, number))
            throw AppError(QStringLiteral("登记簿中已有票号 %1 的支票，这张支票不是空白的，没有作废。"
                                          "请在票据查询中查看这张支票。")
                               .arg(number));
        if (dm.isShared()) {
            q->setStatement(Stmt::Y5, {book.zpbid, number, ChequeEventName(event), why.left(200)});
            q->open();
            zpid = q->field(QStringLiteral("zpid")).toLongLong();
            return;
        }
        q->setStatement(Stmt::Y3, {number, book.kind, Today()});
        q->execute();
        q->setStatement(Stmt::Z7);
        q->open();
        zpid = q->field(QStringLiteral("zpid")).toLongLong();
        q->close();
        q->setStatement(Stmt::Y1, {zpid, book.zhid, book.zpbid, number, 1});
        q->execute();
        AddChequeEvent(dm, zpid, event, why);
    });
    return zpid;
}

} // namespace Zt_typro
