#pragma once

#include "store/ChequeBooks.h"
#include "store/RegisterChain.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TD_M;

namespace Zt_typro
{
/// A cashier's day as the register holds it: the cheques registered that day, per account, with
/// what became of them; the blank leaves voided or lost; the numbers skipped and the blank leaves
/// left in each book of the account; what was done that day to cheques of earlier days; the counts
/// and the total paid; and the register's chain head for the sheet.

/// A cheque registered that day.
struct DayEndCheque
{
    qint64 zpid = 0;
    QString number;
    QString payee;
    QString amount;
    QString purpose;
    QString kind;  // 转帐, 现金
    QString state; // kStatePrinted ...
    QString time;  // registered at
    QString byOperator;
    QString reason; // of a void or a loss
};

/// A blank leaf voided or lost that day.
struct DayEndLeaf
{
    qint64 zpid = 0; // the register's row of the leaf
    QString number;
    QString event; // 作废, 遗失
    QString reason;
    QString time;
    QString byOperator;
};

/// A book of the account as it stands when the sheet is made.
struct DayEndBook
{
    ChequeBook book;
    int blanks = 0;      // blank leaves left
    QString lastUsed;    // the last leaf written on; empty for none
    QStringList skipped; // blank leaves below the last one written on
};

/// The day of one bank account (zhid 0: cheques on no account's leaf).
struct DayEndAccount
{
    qint64 zhid = 0;
    QString name;
    QString bank;
    QString number;
    QList<DayEndCheque> cheques;   // in number order
    QList<DayEndLeaf> blankLeaves; // voided or lost that day, in number order
    QList<DayEndBook>
        books; // not written to their last leaf, or written in that day: with a blank leaf or a number skipped
};

/// Something done that day to a cheque registered on an earlier day.
struct DayEndChange
{
    qint64 eventId = 0; // the event's row in the history
    QString number;
    QString payee;
    QString amount;
    QString registered; // when the cheque was registered
    QString event;      // 作废, 重打, ...
    QString note;
    QString time;
    QString byOperator;
};

struct DayEnd
{
    QDate day;
    QString byOperator; // the operator whose day it is; empty for every operator
    QList<DayEndAccount> accounts;
    QList<DayEndChange> earlierChanges;
    // Over the day's cheques: how many in each state (kStateUnprinted, kStatePrinted,
    // kStateReprinted, kStateVoided, kStateLost), and the cheques paid (printed or printed
    // again, voided ones not) with their total in fen.
    QList<QPair<QString, int>> countsByState;
    int paidCount = 0;
    qint64 paidFen = 0;
    ChainHead head;

    int chequeCount() const;
};

/// A day closed (日结): the day-end as it stood when it was closed, as the register keeps it.
struct DayClose
{
    qint64 rjid = 0;
    QDate day;
    QString byOperator; // whose day; empty for every operator
    int cheques = 0;    // registered that day
    int paidCount = 0;
    qint64 paidFen = 0;
    int voided = 0;      // of the day's cheques, voided or lost
    int blankLeaves = 0; // blank leaves voided or lost that day
    int skipped = 0;     // numbers skipped in the books, when it was closed
    int blanksLeft = 0;  // blank leaves left in the books, when it was closed
    // The day's items one per line, "key\twhat\tas it stood" (the key names the record, what
    // names it to the clerk): each cheque of the day, each blank leaf voided or lost, each change
    // to an earlier cheque. What a later close compares.
    QStringList items;
    QString head; // the register's chain head (full hash) when it was closed
    QString closedBy;
    QString closedAt;
};

/// The day-end as a close would record it now.
DayClose DayCloseOf(const DayEnd& day);

/// The closes of a day, of one operator or of every operator (empty), the latest first.
/// Throws AppError.
QList<DayClose> DayCloses(TD_M& dm, const QDate& day, const QString& byOperator = {});

/// Closes the day read in day: its day-end is added to the register (never changed after), with
/// the operator signed in and the time. A day still to come is refused. Throws AppError.
DayClose CloseDay(TD_M& dm, const DayEnd& day);

/// What differs between a day as it was closed and as it is now, one line per difference in the
/// clerk's terms (the totals first, then each item added, changed or gone); empty when nothing.
QStringList DayCloseDifferences(const DayClose& closed, const DayClose& now);

/// What the cheques of one month paid: those printed or printed again, voided ones not, counted
/// in the month of their date.
struct MonthTotal
{
    QDate month; // its first day
    int count = 0;
    qint64 fen = 0;
};

/// The months from months-1 months before the month of last to that month, oldest first, each
/// with what its cheques paid (a month without one as zero). Throws AppError.
QList<MonthTotal> ReadMonthTotals(TD_M& dm, const QDate& last, int months = 12);

/// Reads the day-end of day: of one operator (as the history names them), or of every operator
/// when byOperator is empty. Throws AppError.
DayEnd ReadDayEnd(TD_M& dm, const QDate& day, const QString& byOperator = {});

/// An amount as the register holds it ("1234.5", "1234.50", "1,234.50") in fen; 0 for a text
/// that is none. (The store reads what it holds without the amount rules of the entry screens.)
qint64 StoredAmountFen(const QString& amount);
} // namespace Zt_typro
