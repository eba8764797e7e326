#include "store/Tables.h"

#include "common/Error.h"

#include <array>

namespace Zt_typro
{
namespace
{
using K = ColumnKind;

// The payees, most used first in every list: the use count only orders them.
const std::array<Column, 4> kPayee = {{
    {"skrmc", "收款人名称", K::Text, 50},
    {"zh", "收款人帐号", K::Text, 50},
    {"khh", "收款人开户行", K::Text, 50},
    {"cs", "付款次数", K::Integer, 0, false, "0"},
}};
const std::array<Index, 2> kPayeeIndexes = {{
    {"skr_by_name", "(skrmc)", "(skrmc)", true},
    {"skr_by_count", "(cs DESC)", "(cs DESC, rowid)"},
}};

// The register: one row for each cheque stored.
const std::array<Column, 10> kCheque = {{
    {"ph", "票号", K::Text, 20, true},
    {"skr", "收款人", K::Text, 128},
    {"je", "金额", K::Text, 20},
    {"yt", "用途", K::Text, 50},
    {"nian", "年度", K::Text, 4},
    {"yue", "月度", K::Text, 2},
    {"ri", "日", K::Text, 2},
    {"fjxx", "附加信息", K::Text, 90},
    {"hkfs", "汇款方式", K::Text, 10},
    {"rq", "出票日期", K::Date},
}};
const std::array<Index, 3> kChequeIndexes = {{
    {"zp_by_number", "(ph)", "(ph, rowid)"},
    {"zp_by_date", "(rq)", "(rq, rowid)"},
    {"zp_by_payee", "(skr)", "(skr, rowid)"},
}};

// The history of each cheque: events that are only ever added (version 2 on).
const std::array<Column, 5> kHistory = {{
    {"zpid", "支票", K::Key, 0, true, nullptr, nullptr, "zp"},
    {"sj", "事件", K::Text, 10, true, nullptr, "('登记', '打印', '预览后未打印', '重打', '作废', '遗失')"},
    {"sm", "说明", K::Text, 200},
    {"czy", "操作员", K::Text, 64},
    {"fssj", "时间", K::Text, 19, true},
}};
const std::array<Index, 2> kHistoryIndexes = {{
    {"zpls_by_cheque", "(zpid, sj)", "(zpid, sj)"},
    // A day's events (the day-end) without reading the whole history (version 5 on).
    {"zpls_by_time", "(fssj)", "(fssj, zpid)"},
}};

// The bank accounts cheques draw on (version 3 on): the paying bank and the drawer's account
// printed on the cheque; one of them is the default.
const std::array<Column, 4> kAccount = {{
    {"mc", "账户名称", K::Text, 50, true},
    {"fkhmc", "付款行名称", K::Text, 50},
    {"cprzh", "出票人帐号", K::Text, 50},
    {"mr", "默认账户", K::Flag, 0, true, "0"},
}};
const std::array<Index, 0> kAccountIndexes = {};

// The cheque books bought from the bank (version 3 on): an account, a type and the first and
// last number of its leaves, as printed on them (same width, leading zeros kept). Only added.
const std::array<Column, 7> kBook = {{
    {"zhid", "账户", K::Key, 0, true, nullptr, nullptr, "zh"},
    {"hkfs", "支票类型", K::Text, 10, true, nullptr, "('转帐', '现金')"},
    {"qs", "起始号码", K::Text, 20, true},
    {"zz", "终止号码", K::Text, 20, true},
    {"gmrq", "购入日期", K::Date, 0, true},
    {"czy", "操作员", K::Text, 64},
    {"fssj", "时间", K::Text, 19},
}};
const std::array<Index, 1> kBookIndexes = {{
    {"zpb_by_account", "(zhid, hkfs)", "(zhid, hkfs, rowid)"},
}};

// The leaf each cheque of the register was written on (version 3 on): the account it draws on
// and the book the leaf belongs to (none for a number outside every book). Only added.
// The leaf's number is the cheque's: a book's last leaf used and its counts come from the index.
// A blank leaf voided or lost (kb) is a leaf no payment was written on: the last leaf written
// of a book, and so the next one proposed, never count it.
const std::array<Column, 5> kLeaf = {{
    {"zpid", "支票", K::Key, 0, true, nullptr, nullptr, "zp"},
    {"zhid", "账户", K::Key, 0, true, nullptr, nullptr, "zh"},
    {"zpbid", "支票簿", K::Key, 0, false, nullptr, nullptr, "zpb"},
    {"ph", "票号", K::Text, 20, true},
    {"kb", "空白作废", K::Flag, 0, true, "0"},
}};
const std::array<Index, 4> kLeafIndexes = {{
    {"zpyz_by_cheque", "(zpid)", "(zpid, zhid, zpbid)"},
    {"zpyz_by_book", "(zpbid, kb, ph, zpid)", "(zpbid, kb, ph, zpid)"},
    {"zpyz_by_account", "(zhid, ph)", "(zhid, ph, zpid)"},
    {"zpyz_by_number", "(ph, kb)", "(ph, kb)"},
}};

// The days closed (version 5 on): a cashier's day-end as it stood when the day was closed, of
// one operator (fw) or of every operator (fw NULL), with its counts, its total paid in fen, the
// day's items one per line (mx: "key\twhat\tvalue", from which a later close of the same day shows
// what changed), the chain head then, who closed it and when. Only added: a day closed again
// gets a record of its own.
const std::array<Column, 13> kDayClose = {{
    {"rq", "日期", K::Date, 0, true},
    {"fw", "日结的操作员", K::Text, 64},
    {"zs", "支票张数", K::Integer, 0, true},
    {"ffzs", "付款张数", K::Integer, 0, true},
    {"ffje", "付款合计(分)", K::Integer, 0, true},
    {"zfzs", "作废张数", K::Integer, 0, true},
    {"kbzf", "空白作废张数", K::Integer, 0, true},
    {"qh", "缺号张数", K::Integer, 0, true},
    {"sy", "剩余空白张数", K::Integer, 0, true},
    {"mx", "明细", K::Text, 400000},
    {"lt", "链头", K::Text, 64},
    {"czy", "操作员", K::Text, 64},
    {"fssj", "时间", K::Text, 19, true},
}};
const std::array<Index, 1> kDayCloseIndexes = {{
    {"rj_by_day", "(rq, fw)", "(rq, fw, rowid)"},
}};

// The register's chain (version 4 on): one link for each record the register adds (a cheque,
// an event of its history, a book bought, a leaf used), in the order they were added, without
// gaps. Each link's hash covers the previous link's and the record's canonical encoding
// (store/RegisterChain.h), so a record changed, removed or slipped in outside the program breaks
// the chain below the link a computer remembered. The first link of a register upgraded from an
// older version (kind "qs") covers every record already there, its coverage in sm.
const std::array<Column, 7> kChainLink = {{
    {"xh", "序号", K::Integer, 0, true},
    {"bb", "编码版本", K::Int16, 0, true},
    {"lx", "记录种类", K::Text, 10, true},
    {"jl", "记录", K::Integer, 0, true},
    {"ph", "票号", K::Text, 20},
    {"sm", "说明", K::Text, 1000},
    {"hx", "哈希", K::Text, 64},
}};
const std::array<Index, 1> kChainIndexes = {{
    {"jyl_by_seq", "(xh)", "(xh)", true},
}};

// The print layouts: one row for each field of each form.
const std::array<Column, 6> kLayout = {{
    {"kjmc", "控件名称", K::Text, 20},
    {"kjx", "控件X坐标", K::Int16, 0, false, "0"},
    {"kjy", "控件Y坐标", K::Int16, 0, false, "0"},
    {"win", "窗口名称", K::Text, 30},
    {"kjyy", "控件意义", K::Text, 20},
    {"dy", "是否打印", K::Flag, 0, true, "0"},
}};
const std::array<Index, 1> kLayoutIndexes = {{
    {"prn_by_form", "(win, kjmc)", "(win, kjmc)"},
}};

const std::array<Table, 9> kTables = {{
    {"skr", "收款人", "skrmc", 0, kPayee, kPayeeIndexes},
    {"zh", "银行账户", "mc", 3, kAccount, kAccountIndexes},
    {"zpb", "支票簿", "qs", 3, kBook, kBookIndexes},
    {"zp", "支票", "ph", 0, kCheque, kChequeIndexes},
    {"zpls", "支票记录", "zpid", 2, kHistory, kHistoryIndexes},
    {"zpyz", "支票所用的页", "zpid", 3, kLeaf, kLeafIndexes},
    {"rj", "日结记录", "rq", 5, kDayClose, kDayCloseIndexes},
    {"prn", "版面", "kjmc", 0, kLayout, kLayoutIndexes},
    {"jyl", "校验链", "xh", 4, kChainLink, kChainIndexes},
}};

QString typeName(const Column& c, Dialect dialect)
{
    const bool server = dialect == Dialect::Server;
    switch (c.kind) {
    case K::Text:
    case K::Date:
        return server ? QStringLiteral("text") : QStringLiteral("TEXT");
    case K::Integer:
    case K::Key:
        return server ? QStringLiteral("bigint") : QStringLiteral("INTEGER");
    case K::Int16:
    case K::Flag:
        return server ? QStringLiteral("integer") : QStringLiteral("INTEGER");
    }
    return {};
}

// The condition a value of c must meet, leaving NULL aside; empty for none.
QString condition(const Column& c, Dialect dialect)
{
    const QString n = QString::fromLatin1(c.name);
    switch (c.kind) {
    case K::Text:
        if (c.allowed)
            return n + QStringLiteral(" IN ") + QString::fromUtf8(c.allowed);
        return QStringLiteral("length(%1) <= %2").arg(n).arg(c.maxChars);
    case K::Int16:
        return QStringLiteral("%1 BETWEEN -32768 AND 32767").arg(n);
    case K::Flag:
        return QStringLiteral("%1 IN (0, 1)").arg(n);
    case K::Date:
        // The same days in both stores: a register moved onto the server keeps every date.
        if (dialect == Dialect::Server)
            return QStringLiteral("%1 ~ '^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])$'").arg(n);
        // "IS", not "=": SQLite's date() of a text that is no date is NULL, and a CHECK that
        // comes out NULL lets the row in.
        return QStringLiteral("(length(%1) = 10 AND date(%1) IS %1)").arg(n);
    case K::Integer:
    case K::Key:
        return {};
    }
    return {};
}

QString columnSql(const Column& c, Dialect dialect)
{
    QString sql = QString::fromLatin1(c.name) + QLatin1Char(' ') + typeName(c, dialect);
    if (c.notNull)
        sql += QStringLiteral(" NOT NULL");
    if (c.defaultValue)
        sql += QStringLiteral(" DEFAULT ") + QString::fromLatin1(c.defaultValue);
    if (c.references && dialect == Dialect::Server)
        sql += QStringLiteral(" REFERENCES %1 (rowid)").arg(QString::fromLatin1(c.references));
    const QString check = condition(c, dialect);
    if (!check.isEmpty()) {
        // A set of allowed values or a flag is its own test; a NULL passes a CHECK anyway, so a
        // column that may be empty says so only where it reads better.
        const bool plain = c.notNull || c.allowed || c.kind == K::Flag;
        sql += plain ? QStringLiteral(" CHECK (%1)").arg(check)
                     : QStringLiteral(" CHECK (%1 IS NULL OR %2)").arg(QString::fromLatin1(c.name), check);
    }
    return sql;
}
} // namespace

std::span<const Table> RegisterTables()
{
    return kTables;
}

const Table& RegisterTable(const QString& name)
{
    for (const Table& t : kTables)
        if (name == QLatin1String(t.name))
            return t;
    throw AppError(QStringLiteral("没有数据表 %1。").arg(name));
}

const Column* FindColumn(const QString& qualified)
{
    const qsizetype dot = qualified.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return nullptr;
    const QStringView table = QStringView(qualified).left(dot);
    const QStringView column = QStringView(qualified).mid(dot + 1);
    for (const Table& t : kTables) {
        if (table != QLatin1String(t.name))
            continue;
        for (const Column& c : t.columns)
            if (column == QLatin1String(c.name))
                return &c;
    }
    return nullptr;
}

QStringList ColumnNames(const Table& table)
{
    QStringList names;
    for (const Column& c : table.columns)
        names << QString::fromLatin1(c.name);
    return names;
}

QString CreateTableSql(const Table& table, Dialect dialect)
{
    const bool server = dialect == Dialect::Server;
    QStringList columns;
    if (server)
        columns << QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    for (const Column& c : table.columns)
        columns << columnSql(c, dialect);
    return (server ? QStringLiteral("CREATE TABLE IF NOT EXISTS ") : QStringLiteral("CREATE TABLE ")) +
           QString::fromLatin1(table.name) + QStringLiteral(" ( ") + columns.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

QStringList CreateIndexSql(const Table& table, Dialect dialect)
{
    const bool server = dialect == Dialect::Server;
    QStringList out;
    for (const Index& i : table.indexes) {
        out << QStringLiteral("CREATE %1INDEX %2%3 ON %4 %5")
                   .arg(server && i.serverUnique ? QStringLiteral("UNIQUE ") : QString(),
                        server ? QStringLiteral("IF NOT EXISTS ") : QString(), QString::fromLatin1(i.name),
                        QString::fromLatin1(table.name), QString::fromLatin1(server ? i.serverColumns : i.fileColumns));
    }
    return out;
}

} // namespace Zt_typro
