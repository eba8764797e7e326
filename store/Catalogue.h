#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

namespace Zt_typro
{

/// Every statement the program sends to the database, by its id.
enum class Stmt
{
    S1,
    S2,
    S3,
    S4,
    S5,
    S6,
    S7,
    S8,
    S9,
    S10,
    S11,
    Z1,
    Z2,
    Z3,
    Z4,
    Z5,
    Z6,
    Z7,
    E1,
    E2,
    P1,
    P2,
    P3,
    R1,
    Z8,
    Z9,
    A1,
    A2,
    A3,
    A4,
    A5,
    B1,
    B2,
    B3,
    B4,
    B5,
    B6,
    B7,
    B8,
    Y1,
    Y2,
    Y3,
    Y4,
    Y5,
    Y6,
    B9,
    B10,
    B11,
    D1,
    D2,
    D3,
    D4,
    D5,
    D6,
    B12,
    M1,
};

/// One statement of the catalogue. Every value is bound as a parameter ("?"), so a quote in a
/// name is just a character; columns names, per parameter, the column the value is written to
/// (checked against the column's limits before the statement runs) or is empty for a value
/// that only selects rows.
struct Statement
{
    Stmt id;
    const char* name; // "S1" ... "R1"
    const char* sql;
    QStringList columns;
};

/// The two kinds of database the statements are sent to: the local file (SQLite) and the shared
/// server (PostgreSQL). Every table of both has the row key rowid, so most statements are the same
/// text for both; the few that differ are written once per dialect.
enum class Dialect
{
    File,
    Server,
};

/// The catalogue entry of a statement.
const Statement& CatalogueStatement(Stmt id);

/// The text of a statement as the database of dialect runs it (same parameters, same columns).
QString StatementText(Stmt id, Dialect dialect);

/// The values that end a register search (Z2, Z3, Z4) after its own: the state filter (empty
/// for every state; kStatePrinted also finds the cheques printed again, kStateReprinted) and
/// the account filter (the account's row key; 0 for every account).
QVariantList RegisterFilterValues(const QString& state = {}, qint64 zhid = 0);

/// The text form of a statement id, e.g. "Z1".
QString StatementName(Stmt id);

} // namespace Zt_typro
