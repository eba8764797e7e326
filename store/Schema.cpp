#include "store/Schema.h"

#include "store/ChequeBooks.h"
#include "store/ChequeHistory.h"
#include "store/RegisterChain.h"
#include "store/Settings.h"
#include "store/Tables.h"

#include <QSqlQuery>
#include <QVariant>

namespace Zt_typro
{
namespace
{
// Characters as the database counts them: code points, so a character outside the Basic
// Multilingual Plane counts once.
int charCount(const QString& text)
{
    int n = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

QString historyTable()
{
    return CreateTableSql(RegisterTable(QStringLiteral("zpls")), Dialect::File);
}

QStringList historyIndexes()
{
    return CreateIndexSql(RegisterTable(QStringLiteral("zpls")), Dialect::File);
}

// Rows that are only ever added: a table's update and delete are refused.
QStringList onlyAddedTriggers(const char* table, const char* what)
{
    return {QStringLiteral("CREATE TRIGGER %1_only_added BEFORE UPDATE ON %1"
                           " BEGIN SELECT RAISE(ABORT, '%2只能添加，不能修改'); END")
                .arg(QLatin1String(table), QString::fromUtf8(what)),
            QStringLiteral("CREATE TRIGGER %1_never_removed BEFORE DELETE ON %1"
                           " BEGIN SELECT RAISE(ABORT, '%2只能添加，不能删除'); END")
                .arg(QLatin1String(table), QString::fromUtf8(what))};
}

// The cheque books and the leaves used are only ever added to, like the history. An account a
// book or a cheque draws on keeps its bank and number (the cheques printed name them) and stays.
QStringList bookTriggers()
{
    const QString inUse = QStringLiteral("(EXISTS (SELECT 1 FROM zpb WHERE zhid = OLD.rowid)"
                                         " OR EXISTS (SELECT 1 FROM zpyz WHERE zhid = OLD.rowid))");
    return onlyAddedTriggers("zpb", "支票簿") + onlyAddedTriggers("zpyz", "支票所用的页") +
           QStringList{
               QStringLiteral("CREATE TRIGGER zh_keeps_its_bank BEFORE UPDATE OF fkhmc, cprzh ON zh"
                              " WHEN (OLD.fkhmc IS NOT NEW.fkhmc OR OLD.cprzh IS NOT NEW.cprzh) AND %1"
                              " BEGIN SELECT RAISE(ABORT, '已有支票簿或支票的账户不能改付款行名称和出票人帐号'); END")
                   .arg(inUse),
               QStringLiteral("CREATE TRIGGER zh_stays_in_use BEFORE DELETE ON zh WHEN %1"
                              " BEGIN SELECT RAISE(ABORT, '已有支票簿或支票的账户不能删除'); END")
                   .arg(inUse)};
}

// A day closed stays as it was closed.
QStringList dayCloseTriggers()
{
    return onlyAddedTriggers("rj", "日结记录");
}

// A cheque's amount in fen, from its text as the register holds it ("1,234.5"): blanks around it
// and separators aside, at most fifteen digits, a point and at most two decimals; 0 for any other
// text (as StoredAmountFen reads it, and the server's sum).
const char kAmountFenSql[] =
    "(CASE WHEN replace(trim(je), ',', '') GLOB '[0-9]*'"
    " AND replace(trim(je), ',', '') NOT GLOB '*[^0-9.]*' AND replace(trim(je), ',', '') NOT GLOB '*.*.*'"
    " AND (instr(replace(trim(je), ',', ''), '.') = 0 AND length(replace(trim(je), ',', '')) <= 15"
    " OR instr(replace(trim(je), ',', ''), '.') BETWEEN 2 AND 16"
    " AND length(replace(trim(je), ',', '')) - instr(replace(trim(je), ',', ''), '.') <= 2)"
    " THEN CAST(substr(replace(trim(je), ',', ''), 1, instr(replace(trim(je), ',', '') || '.', '.') - 1) AS INTEGER)"
    " * 100 + CAST(substr(substr(replace(trim(je), ',', ''), instr(replace(trim(je), ',', '') || '.', '.') + 1)"
    " || '00', 1, 2) AS INTEGER) ELSE 0 END)";
// An event after which a cheque was paid: printed, printed again, or registered before the
// history by a program that kept none (the register counts such a cheque as printed).
const char kPaidEventSql[] = "(o.sj IN ('打印', '重打') OR (o.sj = '登记' AND o.sm = '升级前登记'))";

// The month totals: what each month's cheques paid, kept up as the history grows, so that the
// overview of a year reads twelve rows, not every cheque of the year. A cheque counts in the
// month of its date from its first print until it is voided or lost.
QStringList monthTotalsStatements()
{
    const QString paidEvent = QString::fromUtf8(kPaidEventSql);
    const QString newPaid = QString(paidEvent).replace(QLatin1String("o."), QLatin1String("NEW."));
    return {
        QStringLiteral("CREATE TABLE yhz (ny TEXT PRIMARY KEY, zs INTEGER NOT NULL, fen INTEGER NOT NULL)"
                       " WITHOUT ROWID"),
        QStringLiteral("CREATE TRIGGER yhz_paid AFTER INSERT ON zpls WHEN %1"
                       " AND NOT EXISTS (SELECT 1 FROM zpls o WHERE o.zpid = NEW.zpid AND o.rowid <> NEW.rowid"
                       " AND (%2 OR o.sj IN ('作废', '遗失')))"
                       " BEGIN INSERT INTO yhz (ny, zs, fen) SELECT substr(rq, 1, 7), 1, %3 FROM zp"
                       " WHERE rowid = NEW.zpid AND rq IS NOT NULL AND je IS NOT NULL"
                       " ON CONFLICT (ny) DO UPDATE SET zs = zs + 1, fen = fen + excluded.fen; END")
            .arg(newPaid, paidEvent, QString::fromUtf8(kAmountFenSql)),
        QStringLiteral("CREATE TRIGGER yhz_voided AFTER INSERT ON zpls WHEN NEW.sj IN ('作废', '遗失')"
                       " AND EXISTS (SELECT 1 FROM zpls o WHERE o.zpid = NEW.zpid AND %1)"
                       " AND NOT EXISTS (SELECT 1 FROM zpls o WHERE o.zpid = NEW.zpid AND o.rowid <> NEW.rowid"
                       " AND o.sj IN ('作废', '遗失'))"
                       " BEGIN UPDATE yhz SET zs = zs - 1, fen = fen - (SELECT %2 FROM zp WHERE rowid = NEW.zpid)"
                       " WHERE ny = (SELECT substr(rq, 1, 7) FROM zp WHERE rowid = NEW.zpid AND je IS NOT NULL); END")
            .arg(paidEvent, QString::fromUtf8(kAmountFenSql))};
}

// The history of each cheque is only ever added to.
QStringList historyTriggers()
{
    return {QStringLiteral("CREATE TRIGGER zpls_only_added BEFORE UPDATE ON zpls"
                           " BEGIN SELECT RAISE(ABORT, '支票的记录只能添加，不能修改'); END"),
            QStringLiteral("CREATE TRIGGER zpls_never_removed BEFORE DELETE ON zpls"
                           " BEGIN SELECT RAISE(ABORT, '支票的记录只能添加，不能删除'); END")};
}
} // namespace

QStringList SchemaStatements(int version)
{
    QStringList tables;
    QStringList indexes;
    for (const Table& table : RegisterTables()) {
        if (table.since > version)
            continue;
        tables << CreateTableSql(table, Dialect::File);
        indexes << CreateIndexSql(table, Dialect::File);
    }
    return tables + indexes + (version >= 2 ? historyTriggers() : QStringList()) +
           (version >= 3 ? bookTriggers() : QStringList()) +
           (version >= 4 ? FileChainTriggers(version) : QStringList()) +
           (version >= 5 ? dayCloseTriggers() + monthTotalsStatements() : QStringList());
}

QStringList SchemaUpgradeStatements(int from)
{
    if (from == 4) {
        // Version 4 to 5: the days closed, added only and chained like every record; the month
        // totals, worked out once from the register and then kept by triggers.
        const Table& table = RegisterTable(QStringLiteral("rj"));
        // The history's index by time (made already where an upgrade built the history anew).
        return QStringList{CreateTableSql(table, Dialect::File)} + CreateIndexSql(table, Dialect::File) +
               dayCloseTriggers() + QStringList{FileLinkTrigger(QStringLiteral("rj"))} + monthTotalsStatements() +
               MonthTotalsRebuildStatements() +
               QStringList{QStringLiteral("CREATE INDEX IF NOT EXISTS zpls_by_time ON zpls (fssj)")};
    }
    if (from == 3) {
        // Version 3 to 4: the register's chain. Its first link, which covers every record
        // already there, is the upgrade's to add (AddStartLink).
        const Table& table = RegisterTable(QStringLiteral("jyl"));
        return QStringList{CreateTableSql(table, Dialect::File)} + CreateIndexSql(table, Dialect::File) +
               FileChainTriggers(4);
    }
    if (from == 2) {
        // Version 2 to 3: bank accounts, cheque books and the leaf of each cheque, and a blank
        // leaf lost (遗失) among the history's events. SQLite cannot change a CHECK, so the
        // history is built anew with its rows (rowids kept), indexes and triggers; dropping the
        // old table runs no trigger.
        QStringList statements;
        for (const char* name : {"zh", "zpb", "zpyz"}) {
            const Table& table = RegisterTable(QString::fromLatin1(name));
            statements << CreateTableSql(table, Dialect::File) << CreateIndexSql(table, Dialect::File);
        }
        statements << bookTriggers();
        statements << QStringLiteral("ALTER TABLE zpls RENAME TO zpls_v2") << historyTable()
                   << QStringLiteral("INSERT INTO zpls (rowid, zpid, sj, sm, czy, fssj)"
                                     " SELECT rowid, zpid, sj, sm, czy, fssj FROM zpls_v2")
                   << QStringLiteral("DROP TABLE zpls_v2") << historyIndexes() << historyTriggers();
        return statements;
    }
    if (from == 1) {
        // Version 1 to 2: each cheque's history. The cheques already in the register were
        // registered by a program that kept no history: each gets its registration, marked so.
        return QStringList{historyTable()} + historyIndexes() + historyTriggers() +
               QStringList{QString::fromUtf8(kHistoryForEarlierCheques)};
    }
    if (from != 0)
        return {};
    // Version 0 to 1: the payee table without the 16-bit limit on its use count. SQLite cannot
    // drop a CHECK, so the table is built anew with its rows (rowids kept) and indexes.
    QStringList statements{QStringLiteral("ALTER TABLE skr RENAME TO skr_v0")};
    const QStringList schema = SchemaStatements();
    statements << CreateTableSql(RegisterTable(QStringLiteral("skr")), Dialect::File);
    statements << QStringLiteral("INSERT INTO skr (rowid, skrmc, zh, khh, cs)"
                                 " SELECT rowid, skrmc, zh, khh, cs FROM skr_v0");
    statements << QStringLiteral("DROP TABLE skr_v0");
    for (const QString& sql : schema) {
        if (sql.startsWith(QLatin1String("CREATE INDEX skr_")))
            statements << sql;
    }
    return statements;
}

QStringList MonthTotalsRebuildStatements()
{
    return {QStringLiteral("DELETE FROM yhz"),
            QStringLiteral("INSERT INTO yhz (ny, zs, fen) SELECT substr(rq, 1, 7), count(*), sum(%1) FROM zp"
                           " WHERE rq IS NOT NULL AND je IS NOT NULL AND " CHEQUE_STATE_SQL " IN ('%2', '%3')"
                           " GROUP BY substr(rq, 1, 7)")
                .arg(QString::fromUtf8(kAmountFenSql), QString::fromUtf8(kStatePrinted),
                     QString::fromUtf8(kStateReprinted))};
}

QVariantList FirstAccountValues()
{
    const QString bank = TrimText(ReadOrgBank());
    const QString account = TrimText(ReadOrgAccount());
    if (bank.isEmpty() && account.isEmpty())
        return {};
    // Held to the account's columns: a longer value of the settings is cut, never refused.
    return {QString::fromUtf8(kFirstAccountName), bank.left(50), account.left(50)};
}

void BindLayoutRow(QSqlQuery& q, const LayoutRow& row)
{
    q.addBindValue(QString::fromUtf8(row.kjmc));
    q.addBindValue(row.kjx);
    q.addBindValue(row.kjy);
    q.addBindValue(QString::fromUtf8(row.win));
    q.addBindValue(QString::fromUtf8(row.kjyy));
    q.addBindValue(row.dy ? 1 : 0);
}

QString CheckColumnValue(const QString& column, const QVariant& value)
{
    const Column* rule = FindColumn(column);
    if (!rule || rule->kind == ColumnKind::Date)
        return {};
    const QString caption = QString::fromUtf8(rule->caption);
    if (value.isNull()) {
        return rule->notNull ? QStringLiteral("%1不能为空，未保存。").arg(caption) : QString();
    }
    if (rule->kind == ColumnKind::Text) {
        const int n = charCount(value.toString());
        if (n > rule->maxChars)
            return QStringLiteral("%1最多只能有%2个字符（现有%3个），未保存。").arg(caption).arg(rule->maxChars).arg(n);
    }
    if (rule->kind == ColumnKind::Int16) {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (!ok || v < -32768 || v > 32767)
            return QStringLiteral("%1必须是 -32768 到 32767 之间的整数（现为 %2），未保存。")
                .arg(caption, value.toString());
    }
    return {};
}

} // namespace Zt_typro
