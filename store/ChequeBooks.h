#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class TD_M;

namespace Zt_typro
{

// The bank accounts cheques draw on, the cheque books bought for them and the leaf each cheque
// was written on. A book's numbers are texts of digits of one width (leading zeros kept, as
// printed on the leaves); within a book they compare as texts.

/// A bank account of the register (table zh).
struct BankAccount
{
    qint64 zhid = 0;
    QString name;   // "基本户"
    QString bank;   // 付款行名称
    QString number; // 出票人帐号
    bool isDefault = false;
};

/// The accounts, the default first. Empty for a register that has none.
QList<BankAccount> BankAccounts(TD_M& dm);

/// The account the organisation's details become when an older register is upgraded.
inline constexpr char kFirstAccountName[] = "基本户";

/// Adds an account (name required; the bank and number as given, trimmed). The first account
/// of the register becomes its default. Returns its row key. Throws AppError.
qint64 AddBankAccount(TD_M& dm, const BankAccount& account);

/// Changes an account's name; its bank and number only while no book and no cheque draws on
/// it (the register shows what the cheques already printed drew on). Throws AppError.
void UpdateBankAccount(TD_M& dm, const BankAccount& account);

/// Makes zhid the default account, every other not.
void SetDefaultAccount(TD_M& dm, qint64 zhid);

/// Whether a book or a cheque draws on the account.
bool AccountInUse(TD_M& dm, qint64 zhid);

/// The two types of book.
inline constexpr char kTransferBook[] = "转帐";
inline constexpr char kCashBook[] = "现金";

/// The most leaves a book may have.
inline constexpr int kMaxLeaves = 1000;

/// A cheque book (table zpb).
struct ChequeBook
{
    qint64 zpbid = 0;
    qint64 zhid = 0;
    QString accountName;
    QString kind; // kTransferBook or kCashBook
    QString first;
    QString last;
    QString bought; // "2026-12-12"
    QString byOperator;

    /// How many leaves it has.
    int leafCount() const;
    /// The number of the leaf at index (0 for the first), in the book's width.
    QString leafNumber(int index) const;
    /// The index of number in the book, or -1 when it is not one of its leaves.
    int indexOf(const QString& number) const;
};

/// Every book, oldest first.
QList<ChequeBook> ChequeBooks(TD_M& dm);

/// The books not yet written in to their last leaf (a leaf left above the last one written on:
/// blank, or voided or lost), oldest first. A book whose last leaf was written on is not among
/// them, even with a blank leaf skipped below it. Throws AppError.
QList<ChequeBook> OpenChequeBooks(TD_M& dm);

/// One book. Throws AppError when there is none.
ChequeBook StoredBook(TD_M& dm, qint64 zpbid);

/// What is wrong with a book's first and last number (not digits, not of one width, the last
/// before the first, more than kMaxLeaves leaves), or an empty text.
QString BookRangeProblem(const QString& first, const QString& last);

/// Records a book bought for account zhid: kind, first and last number, the day bought, by
/// OperatorName() (the server's role there). Refused (AppError) for a range BookRangeProblem
/// names, and for a range that shares a number with another book of the same account.
/// Returns its row key.
qint64 BuyChequeBook(TD_M& dm, qint64 zhid, const QString& kind, const QString& first, const QString& last,
                     const QDate& bought);

/// The states of a leaf.
inline constexpr char kLeafBlank[] = "空白";
inline constexpr char kLeafLost[] = "遗失";

/// One leaf of a book with what became of it.
struct BookLeaf
{
    QString number;
    QString state; // kLeafBlank, or the state of the cheque written on it (未打印, 已打印, 已重打, 作废, 遗失)
    qint64 zpid = 0; // the cheque written on it (the latest, when the number was used again); 0 for a blank
    QString time;    // of its latest event
    QString byOperator;
    QString payee;
    QString amount;
    QString reason; // of a void or a loss
};

/// Every leaf of a book, first to last.
QList<BookLeaf> BookLeaves(TD_M& dm, const ChequeBook& book);

/// The counts of a book.
struct BookCounts
{
    int leaves = 0;
    int used = 0;   // written on: 未打印, 已打印, 已重打
    int voided = 0; // 作废 or 遗失
    int blanks = 0; // neither
    int gaps = 0;   // blanks below the last leaf used: skipped
    QString lastUsed;
    /// "在用" while a blank leaf is left, else "用完".
    QString state() const;
};

/// Counts the leaves of a book.
BookCounts CountBook(TD_M& dm, const ChequeBook& book);

/// The next blank leaf of an account for a type of cheque.
struct ProposedLeaf
{
    qint64 zpbid = 0;
    QString number; // empty when no book of the account and type has a blank leaf above its last used
};

/// The lowest blank leaf above the last one used, in the first book (as bought) of account zhid
/// and kind that has one.
ProposedLeaf NextBlankLeaf(TD_M& dm, qint64 zhid, const QString& kind);

/// Where a number stands among the books of an account.
struct LeafPlace
{
    ChequeBook book;
    QString lastUsed; // the book's last leaf used; empty for none
    int skipped = 0;  // the blank leaves between the last used (or the first) and the number
};

/// The book of account zhid that number is a leaf of, or nothing.
std::optional<LeafPlace> BookOfNumber(TD_M& dm, qint64 zhid, const QString& number);

/// Whether a blank leaf of number was voided or lost (in any account: a number is a leaf of one
/// bank's paper, and voided it is never registered again). zhid is the account asked for.
bool BlankLeafVoided(TD_M& dm, qint64 zhid, const QString& number);
/// The message refusing such a number.
QString BlankLeafVoidedText(const QString& number);

/// The reasons offered for a blank leaf voided; 遗失 and 被盗 make it lost.
QStringList BlankLeafReasons();

/// Voids a blank leaf of a book (a leaf never written on: spoilt, torn, lost or stolen): a
/// register row of its number and the book's type, with the event 作废, or 遗失 when lost is
/// true, and the reason (not empty). Refused (AppError) for a number that is not a blank leaf
/// of the book. On the shared server only an administrator may. Returns the row key.
qint64 VoidBlankLeaf(TD_M& dm, const ChequeBook& book, const QString& number, bool lost, const QString& reason);

} // namespace Zt_typro
