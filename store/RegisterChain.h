#pragma once

#include "common/LongWork.h"
#include "store/Catalogue.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

namespace Zt_typro
{

/// The register's chain: every record the register adds (a cheque, an event of a cheque's history,
/// a cheque book bought, a leaf used) gets a link in table jyl, in the order the records were
/// added, numbered from 1 without gaps. A link's hash is
///
///     SHA-256(previous link's hash ‖ header ‖ body)
///
/// the previous hash as its 32 bytes (32 zero bytes before the first link), the header the
/// link's own fields xh, bb, lx, jl, ph, sm, the body the record's columns in the order
/// store/Tables.cpp lists them; each field as its UTF-8 byte count, ":", its UTF-8 bytes and ","
/// (an integer in decimal digits), an absent value (NULL) as "~". The first link of a register
/// that already held records when it got its chain (kind "qs") has no body: its sm lists, for each
/// chained table, how many rows it covers, the highest row key covered and the SHA-256 of those
/// rows (each as its key's field and its body, in key order). docs/ARCHITECTURE.md works an
/// example through. The same register gives the same hashes in the file and on the server: both
/// stores compute the body with their own SQL from the same definition (RecordBodySql), and the
/// file's full check encodes it in the program the same way, column by column.
///
/// In the file the link is made by a trigger with the record and hashed by the program before
/// the transaction commits (SealLinks); on the server a trigger deferred to the commit computes
/// it under a transaction-scoped advisory lock, as the register's owner (ServerChainStatements).

/// The version of the encoding above, kept in each link (bb).
inline constexpr int kChainEncoding = 1;

/// A link of the chain as a computer saw it: its number and its hash (64 hex digits).
struct ChainHead
{
    qint64 seq = 0;
    QString hash;

    bool isEmpty() const { return seq == 0; }
    /// "第 n 条 · " and the hash's first 16 hex digits; "校验链为空" before the first link.
    QString shortText() const;
};

enum class ChainFault
{
    Changed,     // a record or its link differs from what the link's hash covers
    Missing,     // the record of a link is gone
    Inserted,    // a record no link covers
    OutOfOrder,  // a link's record is another link's
    LinkMissing, // a number of the chain is missing
    Unsealed,    // a link without a hash (added outside the program)
    Unknown,     // a link of a kind this program does not know
    HeadGone,    // the link this computer remembered is gone
    HeadDiffers, // the link this computer remembered was written anew
};

/// The first fault found, in the clerk's terms.
struct ChainProblem
{
    ChainFault fault = ChainFault::Changed;
    qint64 seq = 0;      // the link; 0 for a record on no link
    QString kind;        // the table of the record (zp, zpls, zpb, zpyz) or qs
    qint64 key = 0;      // its row key
    QString number;      // 票号 (a book: its first number)
    QString event;       // 事件
    QString time;        // 时间
    QString detail;      // what differs, in words
    qint64 otherSeq = 0; // the other link of OutOfOrder

    QString text() const;
};

struct ChainReport
{
    bool chained = true; // false: a register with no chain table (an older backup)
    qint64 recorded = 0; // links the register holds
    qint64 checked = 0;  // links found whole before the first fault (all of them when whole)
    ChainHead head;      // the register's last link
    std::optional<ChainProblem> problem;

    bool whole() const { return !problem.has_value(); }
    /// The report: whole or the first fault, the counts and the head.
    QString text() const;
};

/// Whether the database holds the chain table.
bool HasChain(QSqlDatabase db);
/// The last link; empty when there is none (or no chain table).
ChainHead ReadChainHead(QSqlDatabase db);
/// Checks every link and every record from the first, reading each table once in key order.
/// progress (links done, links recorded) may stop the work: the report then says so.
ChainReport VerifyChain(QSqlDatabase db, Dialect dialect, const WorkProgress& progress = {});
/// The check at every open: the link known (the one this computer last saw) must be there with
/// its hash, and the links after it must be whole. Rows no link covers are left to the full check.
ChainReport VerifyChainSince(QSqlDatabase db, Dialect dialect, const ChainHead& known);

/// Whether the link known is still in the register, as it was: none when it is.
std::optional<ChainProblem> KnownLinkProblem(QSqlDatabase db, const ChainHead& known);

/// The file's links added in the transaction being committed: each gets its hash. Throws AppError.
void SealLinks(QSqlDatabase db);
/// Adds the first link of a register that had records before its chain; for the file and, run by
/// the owner, the server. Throws AppError.
void AddStartLink(QSqlDatabase db, Dialect dialect);

/// The file's triggers that make a link for every record added to the tables a file of version
/// holds, and keep the links as made.
QStringList FileChainTriggers(int version);
/// The file's trigger that makes a link for every record added to table (one of ChainedTables()).
QString FileLinkTrigger(const QString& table);
/// The server's functions and triggers that add the links, and the rights on them; schema is the
/// register's (quoted).
QStringList ServerChainStatements(const QString& schema);
/// The tables whose rows the chain covers, in the order the first link lists them.
QStringList ChainedTables();
/// The SQL expression, over the columns of table (prefixed by prefix, as "NEW."), that is the body
/// of a row of it as bytes, in the given store's dialect.
QString RecordBodySql(const QString& table, Dialect dialect, const QString& prefix = QString());

/// One field of the encoding, for a text (null when absent).
QByteArray ChainField(const QString& value);
/// SHA-256 of data (OpenSSL).
QByteArray Sha256(const QByteArray& data);

} // namespace Zt_typro
