#include "store/RegisterChain.h"

#include "common/Error.h"
#include "store/SharedStore.h"
#include "store/Tables.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <openssl/evp.h>

#include <limits>
#include <map>
#include <memory>

namespace Zt_typro
{
namespace
{
// Links and rows read by one statement while the chain is checked.
constexpr int kRowsPerRead = 50000;
// Rows of the same table looked at, past a link whose record differs, for the record it holds.
constexpr int kRowsLookedAhead = 64;
// The server's transaction-scoped lock under which links are added one after another.
constexpr qint64 kChainLockKey = 20261213;

// SHA-256 through one OpenSSL context used again for every link: millions of links are hashed
// in a full check.
class Hasher
{
public:
    Hasher()
        : m_ctx(EVP_MD_CTX_new()),
          m_md(EVP_MD_fetch(nullptr, "SHA256", nullptr))
    {
        if (!m_ctx || !m_md)
            throw AppError(QStringLiteral("无法使用 SHA-256 (OpenSSL)。"));
    }
    ~Hasher()
    {
        EVP_MD_CTX_free(m_ctx);
        EVP_MD_free(m_md);
    }
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    void start()
    {
        if (EVP_DigestInit_ex2(m_ctx, m_md, nullptr) != 1)
            throw AppError(QStringLiteral("SHA-256 计算失败 (OpenSSL)。"));
    }
    void add(const QByteArray& data)
    {
        if (!data.isEmpty() && EVP_DigestUpdate(m_ctx, data.constData(), size_t(data.size())) != 1)
            throw AppError(QStringLiteral("SHA-256 计算失败 (OpenSSL)。"));
    }
    QByteArray finish()
    {
        QByteArray out(32, '\0');
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(m_ctx, reinterpret_cast<unsigned char*>(out.data()), &length) != 1 || length != 32)
            throw AppError(QStringLiteral("SHA-256 计算失败 (OpenSSL)。"));
        return out;
    }

private:
    EVP_MD_CTX* m_ctx;
    EVP_MD* m_md;
};

QByteArray field(const QByteArray& utf8)
{
    return QByteArray::number(utf8.size()) + ':' + utf8 + ',';
}

QByteArray intField(qint64 value)
{
    return field(QByteArray::number(value));
}

QByteArray textField(const QVariant& value)
{
    return value.isNull() ? QByteArray("~") : field(value.toString().toUtf8());
}

const QByteArray& zeroHash()
{
    static const QByteArray zero(32, '\0');
    return zero;
}

// A link as the table holds it.
struct Link
{
    qint64 rowid = 0;
    qint64 seq = 0;
    int version = 0;
    QString kind;
    qint64 key = 0;
    QVariant number;
    QVariant note;
    QString hash; // empty when the link has none
};

constexpr char kLinkColumns[] = "rowid, xh, bb, lx, jl, ph, sm, hx";

Link readLink(const QSqlQuery& q)
{
    Link l;
    l.rowid = q.value(0).toLongLong();
    l.seq = q.value(1).toLongLong();
    l.version = q.value(2).toInt();
    l.kind = q.value(3).toString();
    l.key = q.value(4).toLongLong();
    l.number = q.value(5);
    l.note = q.value(6);
    l.hash = q.value(7).isNull() ? QString() : q.value(7).toString();
    return l;
}

QByteArray header(const Link& l)
{
    return intField(l.seq) + intField(l.version) + field(l.kind.toUtf8()) + intField(l.key) + textField(l.number) +
           textField(l.note);
}

QByteArray linkHash(Hasher& hasher, const QByteArray& previous, const Link& l, const QByteArray& body)
{
    hasher.start();
    hasher.add(previous);
    hasher.add(header(l));
    hasher.add(body);
    return hasher.finish();
}

QString failed(const QString& what, const QSqlError& error)
{
    return QStringLiteral("%1: %2").arg(what, ServerErrorText(error));
}

QString kindCaption(const QString& kind)
{
    if (kind == QLatin1String("qs"))
        return QStringLiteral("建立校验链时已有的记录");
    if (kind == QLatin1String("zp"))
        return QStringLiteral("支票");
    if (kind == QLatin1String("zpls"))
        return QStringLiteral("支票记录");
    if (kind == QLatin1String("zpb"))
        return QStringLiteral("支票簿");
    if (kind == QLatin1String("zpyz"))
        return QStringLiteral("支票所用的页");
    return kind;
}

// The row of one chained table, read in key order a page at a time. Rows read past while
// looking for a later key wait in pending until a link claims them; what no link claims is a
// record on no link.
class TableRows
{
public:
    TableRows(QSqlDatabase db, const QString& table, Dialect dialect)
        : m_db(db),
          m_table(table),
          m_sql(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT %3")
                    .arg(RecordBodySql(table, dialect), table)
                    .arg(kRowsPerRead))
    {
    }

    const QString& table() const { return m_table; }

    // The next row in key order, pending ones aside.
    bool next(qint64* key, QByteArray* body)
    {
        if (m_at == m_page.size() && !fetch())
            return false;
        *key = m_page[m_at].first;
        *body = m_page[m_at].second;
        ++m_at;
        return true;
    }

    // The body of the row with key, which no link took before; false when there is none.
    bool take(qint64 key, QByteArray* body)
    {
        if (auto it = m_pending.find(key); it != m_pending.end()) {
            *body = it->second;
            m_pending.erase(it);
            return true;
        }
        qint64 k = 0;
        QByteArray b;
        while (next(&k, &b)) {
            if (k == key) {
                *body = b;
                return true;
            }
            m_pending.emplace(k, b);
            if (k > key)
                return false;
        }
        return false;
    }

    // Rows of the table a link could have been given instead: those waiting and a few more.
    const std::map<qint64, QByteArray>& lookAhead()
    {
        qint64 k = 0;
        QByteArray b;
        for (int i = 0; i < kRowsLookedAhead && next(&k, &b); ++i)
            m_pending.emplace(k, b);
        return m_pending;
    }

    // The first row no link took, if any.
    std::optional<qint64> leftOver()
    {
        if (!m_pending.empty())
            return m_pending.begin()->first;
        qint64 k = 0;
        QByteArray b;
        if (!next(&k, &b))
            return std::nullopt;
        m_pending.emplace(k, b);
        return k;
    }

private:
    bool fetch()
    {
        if (m_done)
            return false;
        const qint64 after = m_page.empty() ? std::numeric_limits<qint64>::min() : m_page.back().first;
        m_page.clear();
        m_at = 0;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(m_sql))
            throw AppError(failed(QStringLiteral("无法读取数据表 %1").arg(m_table), q.lastError()));
        q.addBindValue(after);
        if (!q.exec())
            throw AppError(failed(QStringLiteral("无法读取数据表 %1").arg(m_table), q.lastError()));
        while (q.next())
            m_page.emplace_back(q.value(0).toLongLong(), q.value(1).toByteArray());
        if (q.lastError().isValid())
            throw AppError(failed(QStringLiteral("无法读取数据表 %1").arg(m_table), q.lastError()));
        m_done = m_page.size() < size_t(kRowsPerRead);
        return !m_page.empty();
    }

    QSqlDatabase m_db;
    QString m_table;
    QString m_sql;
    std::vector<std::pair<qint64, QByteArray>> m_page;
    size_t m_at = 0;
    bool m_done = false;
    std::map<qint64, QByteArray> m_pending;
};

// One table's share of the first link: how many rows, the highest key, their digest.
struct Coverage
{
    QString table;
    qint64 rows = 0;
    qint64 lastKey = 0;
    QString digest;
};

QString coverageText(const QList<Coverage>& coverage)
{
    QStringList parts;
    for (const Coverage& c : coverage)
        parts << QStringLiteral("%1 %2 %3 %4").arg(c.table).arg(c.rows).arg(c.lastKey).arg(c.digest);
    return parts.join(QLatin1Char(';'));
}

std::optional<QList<Coverage>> parseCoverage(const QString& text)
{
    QList<Coverage> out;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(' '));
        if (f.size() != 4 || !ChainedTables().contains(f.at(0)))
            return std::nullopt;
        bool rowsOk = false;
        bool keyOk = false;
        out.append({f.at(0), f.at(1).toLongLong(&rowsOk), f.at(2).toLongLong(&keyOk), f.at(3)});
        if (!rowsOk || !keyOk)
            return std::nullopt;
    }
    return out;
}

// The rows of rows up to lastKey (all of them when lastKey is the maximum), digested.
Coverage digestRows(Hasher& hasher, TableRows& rows, qint64 lastKey)
{
    Coverage c{rows.table(), 0, 0, {}};
    hasher.start();
    qint64 key = 0;
    QByteArray body;
    while (true) {
        // A row past the coverage is left for its own link.
        const std::optional<qint64> next = rows.leftOver();
        if (!next || *next > lastKey)
            break;
        rows.take(*next, &body);
        key = *next;
        hasher.add(intField(key));
        hasher.add(body);
        ++c.rows;
        c.lastKey = key;
    }
    c.digest = QString::fromLatin1(hasher.finish().toHex());
    return c;
}

// The clerk's terms of a record: its number, its event, its time; from the record where it is
// there, else from what its link says of it.
void describe(QSqlDatabase db, ChainProblem& p, const Link* link)
{
    QSqlQuery q(db);
    bool found = false;
    if (p.kind == QLatin1String("zp")) {
        q.prepare(QStringLiteral("SELECT ph, '支票', rq FROM zp WHERE rowid = ?"));
    } else if (p.kind == QLatin1String("zpls")) {
        q.prepare(QStringLiteral("SELECT z.ph, l.sj, l.fssj FROM zpls l LEFT JOIN zp z ON z.rowid = l.zpid"
                                 " WHERE l.rowid = ?"));
    } else if (p.kind == QLatin1String("zpb")) {
        q.prepare(QStringLiteral("SELECT qs || ' 至 ' || zz, '购入' || hkfs || '支票簿', fssj FROM zpb WHERE rowid = ?"));
    } else if (p.kind == QLatin1String("zpyz")) {
        q.prepare(QStringLiteral("SELECT ph, CASE WHEN kb = 1 THEN '空白作废' ELSE '用于支票' END, NULL FROM zpyz"
                                 " WHERE rowid = ?"));
    }
    if (!p.kind.isEmpty() && p.kind != QLatin1String("qs")) {
        q.addBindValue(p.key);
        if (q.exec() && q.next()) {
            found = true;
            p.number = q.value(0).toString();
            p.event = q.value(1).toString();
            p.time = q.value(2).toString();
        }
    }
    if (!link)
        return;
    // The link says what the record was when it was added: a number or an event changed since
    // is named as it was.
    if (!link->number.isNull())
        p.number = link->number.toString();
    if (p.kind == QLatin1String("zpls") && !link->note.isNull())
        p.event = link->note.toString();
    if (found)
        return;
    p.number = link->number.toString();
    if (p.kind == QLatin1String("zpls"))
        p.event = link->note.toString();
    else if (p.kind == QLatin1String("zpb"))
        p.event = QStringLiteral("购入%1支票簿").arg(link->note.toString());
    else if (p.kind == QLatin1String("zpyz"))
        p.event = link->note.isNull() ? QStringLiteral("用于支票") : link->note.toString();
    else
        p.event = kindCaption(p.kind);
}

ChainProblem problemAt(QSqlDatabase db, ChainFault fault, const Link& link, const QString& detail = {})
{
    ChainProblem p;
    p.fault = fault;
    p.seq = link.seq;
    p.kind = link.kind;
    p.key = link.key;
    p.detail = detail;
    describe(db, p, &link);
    return p;
}

// The parts of a link that say nothing of its record: its place, its hash, its kind.
std::optional<ChainFault> linkShapeFault(const Link& link, qint64 expected, QString* detail)
{
    if (link.seq > expected) {
        *detail = QStringLiteral("校验链缺少第 %1 条").arg(expected);
        return ChainFault::LinkMissing;
    }
    if (link.seq < expected) {
        *detail = QStringLiteral("第 %1 条链接重复出现").arg(link.seq);
        return ChainFault::Inserted;
    }
    if (link.hash.isEmpty()) {
        *detail = QStringLiteral("这条链接没有哈希值，不是本程序写入的");
        return ChainFault::Unsealed;
    }
    if (link.version != kChainEncoding) {
        *detail = QStringLiteral("编码版本 %1 本程序不认识").arg(link.version);
        return ChainFault::Unknown;
    }
    if (link.kind == QLatin1String("qs") ? link.seq != 1 : !ChainedTables().contains(link.kind)) {
        *detail = QStringLiteral("记录种类 %1 不应出现在这里").arg(link.kind);
        return ChainFault::Unknown;
    }
    return std::nullopt;
}

// A link out of its place names the place: a number missing is no record's.
ChainProblem shapeProblem(QSqlDatabase db, ChainFault fault, const Link& link, qint64 expected, const QString& detail)
{
    if (fault != ChainFault::LinkMissing)
        return problemAt(db, fault, link, detail);
    ChainProblem p;
    p.fault = fault;
    p.seq = expected;
    p.detail = QStringLiteral("它之后的链接从第 %1 条接着").arg(link.seq);
    return p;
}

qint64 countLinks(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM jyl")) || !q.next())
        throw AppError(failed(QStringLiteral("无法读取校验链"), q.lastError()));
    return q.value(0).toLongLong();
}

QString fileField(const QString& v)
{
    return QStringLiteral("CASE WHEN %1 IS NULL THEN '~' ELSE length(CAST(%1 AS BLOB)) || ':' || %1 || ',' END").arg(v);
}

QString serverField(const QString& v)
{
    return QStringLiteral(
               "CASE WHEN %1 IS NULL THEN '~' ELSE octet_length(convert_to((%1)::text, 'UTF8'))::text || ':' || "
               "(%1)::text || ',' END")
        .arg(v);
}
} // namespace

QString ChainHead::shortText() const
{
    if (isEmpty())
        return QStringLiteral("校验链为空");
    return QStringLiteral("第 %1 条 · %2").arg(seq).arg(hash.left(16));
}

QString ChainProblem::text() const
{
    QString what;
    switch (fault) {
    case ChainFault::Changed:
        what = QStringLiteral("记录被改动（与校验链记下的不符）");
        break;
    case ChainFault::Missing:
        what = QStringLiteral("记录不见了（被删除）");
        break;
    case ChainFault::Inserted:
        what = seq == 0 ? QStringLiteral("记录不在校验链上（在程序之外插入，或它的链接被删除）")
                        : QStringLiteral("多出了一条链接（在程序之外插入）");
        break;
    case ChainFault::OutOfOrder:
        what = QStringLiteral("记录的次序被调换");
        break;
    case ChainFault::LinkMissing:
        what = QStringLiteral("校验链中间缺了链接（被删除）");
        break;
    case ChainFault::Unsealed:
        what = QStringLiteral("链接没有封存（在程序之外添加）");
        break;
    case ChainFault::Unknown:
        what = QStringLiteral("链接本程序不认识");
        break;
    case ChainFault::HeadGone:
        what = QStringLiteral("本机上次见到的链接已不在登记簿中：登记簿被改写、截短或换成了较早的备份");
        break;
    case ChainFault::HeadDiffers:
        what = QStringLiteral("本机上次见到的链接已被改写：登记簿在它之前的记录被改动后重新计算了校验链，或被换成了另一个登记簿");
        break;
    }
    const QString place = seq > 0 ? QStringLiteral("第 %1 条链接").arg(seq) : QStringLiteral("一条记录");
    QString text = QStringLiteral("%1 (%2): 票号 %3，事件 %4，时间 %5。%6")
                       .arg(place, kindCaption(kind), number.isEmpty() ? QStringLiteral("—") : number,
                            event.isEmpty() ? QStringLiteral("—") : event,
                            time.isEmpty() ? QStringLiteral("不明") : time, what);
    if (fault == ChainFault::HeadGone || fault == ChainFault::HeadDiffers || fault == ChainFault::LinkMissing)
        text = QStringLiteral("%1: %2。").arg(place, what);
    if (!detail.isEmpty())
        text += QStringLiteral("\n%1。").arg(detail);
    return text;
}

QString ChainReport::text() const
{
    if (!chained)
        return QStringLiteral("这个登记簿还没有校验链（由较早的程序写成）。");
    QString text = problem ? QStringLiteral("登记簿校验未通过。\n%1\n").arg(problem->text())
                           : QStringLiteral("登记簿完整，没有发现改动。\n");
    text += QStringLiteral("已校验链接 %1 条，登记簿记录的链接 %2 条%3。\n链头: %4")
                .arg(checked)
                .arg(recorded)
                .arg(problem ? QStringLiteral(" (校验在第一处不符处停止)") : QString())
                .arg(head.shortText());
    return text;
}

QStringList ChainedTables()
{
    return {QStringLiteral("zp"), QStringLiteral("zpls"), QStringLiteral("zpb"), QStringLiteral("zpyz")};
}

QString RecordBodySql(const QString& table, Dialect dialect, const QString& prefix)
{
    const bool server = dialect == Dialect::Server;
    QStringList parts;
    for (const Column& c : RegisterTable(table).columns) {
        QString v = prefix + QString::fromLatin1(c.name);
        // The mark a move onto the server puts before an operator it cannot vouch for is no part
        // of the record: the event hashes as it was written.
        if (table == QLatin1String("zpls") && c.name == QLatin1String("czy")) {
            const QString mark = QString::fromUtf8(kBeforeMoveMark);
            v = QStringLiteral("CASE WHEN substr(%1, 1, %2) = '%3' THEN substr(%1, %4) ELSE %1 END")
                    .arg(v)
                    .arg(mark.size())
                    .arg(mark)
                    .arg(mark.size() + 1);
        }
        parts << (server ? serverField(v) : fileField(v));
    }
    const QString joined = parts.join(QStringLiteral(" || "));
    return server ? QStringLiteral("convert_to(%1, 'UTF8')").arg(joined)
                  : QStringLiteral("CAST(%1 AS BLOB)").arg(joined);
}

QByteArray ChainField(const QString& value)
{
    return textField(value.isNull() ? QVariant() : QVariant(value));
}

QByteArray Sha256(const QByteArray& data)
{
    Hasher h;
    h.start();
    h.add(data);
    return h.finish();
}

bool HasChain(QSqlDatabase db)
{
    // Asked without touching the table: on the server a failed statement would end the
    // transaction the check reads in.
    QSqlQuery q(db);
    const bool server = db.driverName() == QLatin1String("QPSQL");
    if (!q.exec(server ? QStringLiteral("SELECT to_regclass('jyl') IS NOT NULL")
                       : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'jyl'")) ||
        !q.next())
        throw AppError(failed(QStringLiteral("无法读取校验链"), q.lastError()));
    return q.value(0).toBool();
}

ChainHead ReadChainHead(QSqlDatabase db)
{
    ChainHead head;
    if (!HasChain(db))
        return head;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT xh, hx FROM jyl ORDER BY xh DESC LIMIT 1")))
        throw AppError(failed(QStringLiteral("无法读取校验链"), q.lastError()));
    if (q.next()) {
        head.seq = q.value(0).toLongLong();
        head.hash = q.value(1).toString();
    }
    return head;
}

ChainReport VerifyChain(QSqlDatabase db, Dialect dialect, const WorkProgress& progress)
{
    ChainReport report;
    if (!HasChain(db)) {
        report.chained = false;
        return report;
    }
    report.recorded = countLinks(db);
    report.head = ReadChainHead(db);
    std::map<QString, std::unique_ptr<TableRows>> tables;
    for (const QString& t : ChainedTables())
        tables.emplace(t, std::make_unique<TableRows>(db, t, dialect));
    Hasher hasher;
    Hasher digester;
    QByteArray previous = zeroHash();
    qint64 expected = 1;
    qint64 lastSeq = std::numeric_limits<qint64>::min();
    qint64 lastRowid = std::numeric_limits<qint64>::min();
    const QString sql = QStringLiteral("SELECT %1 FROM jyl WHERE (xh, rowid) > (?, ?) ORDER BY xh, rowid LIMIT %2")
                            .arg(QLatin1String(kLinkColumns))
                            .arg(kRowsPerRead);
    for (;;) {
        std::vector<Link> links;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!q.prepare(sql))
                throw AppError(failed(QStringLiteral("无法读取校验链"), q.lastError()));
            q.addBindValue(lastSeq);
            q.addBindValue(lastRowid);
            if (!q.exec())
                throw AppError(failed(QStringLiteral("无法读取校验链"), q.lastError()));
            while (q.next())
                links.push_back(readLink(q));
        }
        for (const Link& link : links) {
            QString detail;
            if (const auto fault = linkShapeFault(link, expected, &detail)) {
                report.problem = shapeProblem(db, *fault, link, expected, detail);
                return report;
            }
            QByteArray body;
            if (link.kind == QLatin1String("qs")) {
                const auto coverage = parseCoverage(link.note.toString());
                if (!coverage) {
                    report.problem = problemAt(db, ChainFault::Changed, link, QStringLiteral("第一条链接的说明被改动"));
                    return report;
                }
                for (const Coverage& c : *coverage) {
                    const Coverage now = digestRows(digester, *tables.at(c.table), c.lastKey);
                    if (now.rows != c.rows || now.digest != c.digest) {
                        ChainFault fault = now.rows < c.rows   ? ChainFault::Missing
                                           : now.rows > c.rows ? ChainFault::Inserted
                                                               : ChainFault::Changed;
                        report.problem = problemAt(
                            db, fault, link,
                            QStringLiteral("建立校验链时已有%1 %2 条，现在是 %3 条%4")
                                .arg(kindCaption(c.table))
                                .arg(c.rows)
                                .arg(now.rows)
                                .arg(fault == ChainFault::Changed ? QStringLiteral("，内容被改动") : QString()));
                        return report;
                    }
                }
            } else if (!tables.at(link.kind)->take(link.key, &body)) {
                report.problem = problemAt(db, ChainFault::Missing, link);
                return report;
            }
            const QByteArray hash = linkHash(hasher, previous, link, body);
            if (QString::fromLatin1(hash.toHex()) != link.hash) {
                // The record another link of the same table holds, in this link's place: moved.
                if (link.kind != QLatin1String("qs")) {
                    for (const auto& [key, other] : tables.at(link.kind)->lookAhead()) {
                        if (QString::fromLatin1(linkHash(hasher, previous, link, other).toHex()) == link.hash) {
                            ChainProblem p = problemAt(db, ChainFault::OutOfOrder, link);
                            ChainProblem moved;
                            moved.kind = link.kind;
                            moved.key = key;
                            describe(db, moved, nullptr);
                            p.detail = QStringLiteral("它原来的内容现在在另一条记录中 (票号 %1，事件 %2，时间 %3)")
                                           .arg(moved.number, moved.event, moved.time);
                            report.problem = p;
                            return report;
                        }
                    }
                }
                report.problem = problemAt(db, ChainFault::Changed, link);
                return report;
            }
            previous = QByteArray::fromHex(link.hash.toLatin1());
            ++report.checked;
            ++expected;
            lastSeq = link.seq;
            lastRowid = link.rowid;
            if (progress && report.checked % 20000 == 0 && !progress(report.checked, report.recorded))
                throw AppError(QStringLiteral("校验已取消，已校验 %1 条链接，没有发现改动。").arg(report.checked));
        }
        if (links.size() < size_t(kRowsPerRead))
            break;
    }
    // A record no link took: slipped in outside the program, or its link removed.
    for (const QString& t : ChainedTables()) {
        if (const auto key = tables.at(t)->leftOver()) {
            ChainProblem p;
            p.fault = ChainFault::Inserted;
            p.kind = t;
            p.key = *key;
            describe(db, p, nullptr);
            report.problem = p;
            return report;
        }
    }
    if (progress)
        progress(report.recorded, report.recorded);
    return report;
}

std::optional<ChainProblem> KnownLinkProblem(QSqlDatabase db, const ChainHead& known)
{
    if (known.isEmpty())
        return std::nullopt;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM jyl WHERE xh = ? ORDER BY rowid LIMIT 1").arg(QLatin1String(kLinkColumns)));
    q.addBindValue(known.seq);
    if (!q.exec())
        throw AppError(failed(QStringLiteral("无法读取校验链"), q.lastError()));
    ChainProblem p;
    p.seq = known.seq;
    if (!q.next()) {
        p.fault = ChainFault::HeadGone;
        return p;
    }
    const Link link = readLink(q);
    p.kind = link.kind;
    p.key = link.key;
    if (link.hash != known.hash) {
        p.fault = ChainFault::HeadDiffers;
        return p;
    }
    return std::nullopt;
}

ChainReport VerifyChainSince(QSqlDatabase db, Dialect dialect, const ChainHead& known)
{
    ChainReport report;
    if (!HasChain(db)) {
        report.chained = false;
        return report;
    }
    report.head = ReadChainHead(db);
    report.recorded = report.head.seq;
    QByteArray previous = zeroHash();
    if (!known.isEmpty()) {
        if (auto problem = KnownLinkProblem(db, known)) {
            report.problem = std::move(problem);
            return report;
        }
        previous = QByteArray::fromHex(known.hash.toLatin1());
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM jyl WHERE xh > ? ORDER BY xh, rowid").arg(QLatin1String(kLinkColumns)));
    q.addBindValue(known.seq);
    if (!q.exec())
        throw AppError(failed(QStringLiteral("无法读取校验链"), q.lastError()));
    std::vector<Link> links;
    while (q.next())
        links.push_back(readLink(q));
    q.finish();
    // The records of those links, a statement for each table: a day's links in a few reads.
    QHash<qint64, QByteArray> bodies;
    if (!links.empty()) {
        for (const QString& table : ChainedTables()) {
            QSqlQuery read(db);
            read.setForwardOnly(true);
            read.prepare(QStringLiteral("SELECT l.rowid, %1 FROM jyl l JOIN %2 t ON t.rowid = l.jl"
                                        " WHERE l.xh > ? AND l.lx = '%2'")
                             .arg(RecordBodySql(table, dialect, QStringLiteral("t.")), table));
            read.addBindValue(known.seq);
            if (!read.exec())
                throw AppError(failed(QStringLiteral("无法读取数据表 %1").arg(table), read.lastError()));
            while (read.next())
                bodies.insert(read.value(0).toLongLong(), read.value(1).toByteArray());
        }
    }
    Hasher hasher;
    qint64 expected = known.seq + 1;
    for (const Link& link : links) {
        QString detail;
        if (const auto fault = linkShapeFault(link, expected, &detail)) {
            report.problem = shapeProblem(db, *fault, link, expected, detail);
            return report;
        }
        // (The first link's coverage takes the full check; here its hash alone.)
        QByteArray body;
        if (link.kind != QLatin1String("qs")) {
            const auto found = bodies.constFind(link.rowid);
            if (found == bodies.cend()) {
                report.problem = problemAt(db, ChainFault::Missing, link);
                return report;
            }
            body = *found;
        }
        if (QString::fromLatin1(linkHash(hasher, previous, link, body).toHex()) != link.hash) {
            report.problem = problemAt(db, ChainFault::Changed, link);
            return report;
        }
        previous = QByteArray::fromHex(link.hash.toLatin1());
        ++report.checked;
        ++expected;
    }
    return report;
}

void SealLinks(QSqlDatabase db)
{
    std::vector<Link> open;
    QByteArray previous = zeroHash();
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1 FROM jyl ORDER BY xh DESC, rowid DESC").arg(QLatin1String(kLinkColumns))))
            throw AppError(failed(QStringLiteral("无法读取校验链"), q.lastError()));
        while (q.next()) {
            Link link = readLink(q);
            if (!link.hash.isEmpty()) {
                previous = QByteArray::fromHex(link.hash.toLatin1());
                break;
            }
            open.push_back(std::move(link));
        }
    }
    if (open.empty())
        return;
    Hasher hasher;
    QSqlQuery seal(db);
    if (!seal.prepare(QStringLiteral("UPDATE jyl SET hx = ? WHERE rowid = ? AND hx IS NULL")))
        throw AppError(failed(QStringLiteral("无法写入校验链"), seal.lastError()));
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        const Link& link = *it;
        if (!ChainedTables().contains(link.kind))
            throw AppError(QStringLiteral("校验链中有本程序不认识的链接 (第 %1 条，%2)，没有保存。").arg(link.seq).arg(link.kind));
        QSqlQuery read(db);
        read.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(RecordBodySql(link.kind, Dialect::File), link.kind));
        read.addBindValue(link.key);
        if (!read.exec() || !read.next())
            throw AppError(failed(QStringLiteral("无法读取第 %1 条链接的记录").arg(link.seq), read.lastError()));
        const QByteArray hash = linkHash(hasher, previous, link, read.value(0).toByteArray());
        seal.addBindValue(QString::fromLatin1(hash.toHex()));
        seal.addBindValue(link.rowid);
        if (!seal.exec())
            throw AppError(failed(QStringLiteral("无法写入校验链"), seal.lastError()));
        previous = hash;
    }
}

void AddStartLink(QSqlDatabase db, Dialect dialect)
{
    Hasher digester;
    QList<Coverage> coverage;
    for (const QString& t : ChainedTables()) {
        TableRows rows(db, t, dialect);
        coverage << digestRows(digester, rows, std::numeric_limits<qint64>::max());
    }
    Link link;
    link.seq = 1;
    link.version = kChainEncoding;
    link.kind = QStringLiteral("qs");
    link.key = 0;
    link.note = coverageText(coverage);
    Hasher hasher;
    const QByteArray hash = linkHash(hasher, zeroHash(), link, {});
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO jyl (xh, bb, lx, jl, ph, sm, hx) VALUES (1, ?, 'qs', 0, NULL, ?, ?)")))
        throw AppError(failed(QStringLiteral("无法建立校验链"), q.lastError()));
    q.addBindValue(kChainEncoding);
    q.addBindValue(link.note);
    q.addBindValue(QString::fromLatin1(hash.toHex()));
    if (!q.exec())
        throw AppError(failed(QStringLiteral("无法建立校验链"), q.lastError()));
}

QStringList FileChainTriggers()
{
    struct LinkOf
    {
        const char* table;
        const char* number;
        const char* note;
    };
    const LinkOf links[] = {
        {"zp", "NEW.ph", "NULL"},
        {"zpls", "(SELECT ph FROM zp WHERE rowid = NEW.zpid)", "NEW.sj"},
        {"zpb", "NEW.qs", "NEW.hkfs"},
        {"zpyz", "NEW.ph", "CASE WHEN NEW.kb = 1 THEN '空白作废' END"},
    };
    QStringList out;
    for (const LinkOf& l : links)
        out << QStringLiteral("CREATE TRIGGER %1_chained AFTER INSERT ON %1 BEGIN"
                              " INSERT INTO jyl (xh, bb, lx, jl, ph, sm) VALUES"
                              " ((SELECT coalesce(max(xh), 0) + 1 FROM jyl), %2, '%1', NEW.rowid, %3, %4); END")
                   .arg(QLatin1String(l.table))
                   .arg(kChainEncoding)
                   .arg(QLatin1String(l.number), QString::fromUtf8(l.note));
    // A link is written once: made by the trigger, then given its hash before the commit.
    out << QStringLiteral("CREATE TRIGGER jyl_only_sealed BEFORE UPDATE ON jyl"
                          " WHEN OLD.hx IS NOT NULL OR NEW.hx IS NULL OR NEW.rowid IS NOT OLD.rowid"
                          " OR NEW.xh IS NOT OLD.xh OR NEW.bb IS NOT OLD.bb OR NEW.lx IS NOT OLD.lx"
                          " OR NEW.jl IS NOT OLD.jl OR NEW.ph IS NOT OLD.ph OR NEW.sm IS NOT OLD.sm"
                          " BEGIN SELECT RAISE(ABORT, '校验链只能添加，不能修改'); END")
        << QStringLiteral("CREATE TRIGGER jyl_never_removed BEFORE DELETE ON jyl"
                          " BEGIN SELECT RAISE(ABORT, '校验链只能添加，不能删除'); END");
    return out;
}

QStringList ServerChainStatements(const QString& schema)
{
    const QString head =
        QStringLiteral(" LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, %1, pg_temp AS $$").arg(schema);
    QStringList out;
    // Links one after another, whoever adds them: the lock is held until the transaction ends,
    // so the last link read is the last there is.
    out << QStringLiteral("CREATE OR REPLACE FUNCTION quillmate_add_link(p_kind text, p_key bigint, p_number text,"
                          " p_note text, p_body bytea) RETURNS void") +
               head +
               QStringLiteral(" DECLARE last_seq bigint; last_hash text; n bigint;"
                              " BEGIN"
                              "  PERFORM pg_advisory_xact_lock(%1);"
                              "  SELECT xh, hx INTO last_seq, last_hash FROM jyl ORDER BY xh DESC LIMIT 1;"
                              "  n := coalesce(last_seq, 0) + 1;"
                              "  INSERT INTO jyl (xh, bb, lx, jl, ph, sm, hx) VALUES (n, %2, p_kind, p_key, p_number,"
                              "   p_note, encode(sha256(decode(coalesce(last_hash, repeat('0', 64)), 'hex') ||"
                              "   convert_to(%3 || %4 || %5 || %6 || %7 || %8, 'UTF8') || p_body), 'hex'));"
                              " END $$")
                   .arg(kChainLockKey)
                   .arg(kChainEncoding)
                   .arg(serverField(QStringLiteral("n")), serverField(QString::number(kChainEncoding)),
                        serverField(QStringLiteral("p_kind")), serverField(QStringLiteral("p_key")),
                        serverField(QStringLiteral("p_number")), serverField(QStringLiteral("p_note")));
    struct LinkOf
    {
        const char* table;
        const char* number;
        const char* note;
    };
    const LinkOf links[] = {
        {"zp", "NEW.ph", "NULL"},
        {"zpls", "(SELECT ph FROM zp WHERE rowid = NEW.zpid)", "NEW.sj"},
        {"zpb", "NEW.qs", "NEW.hkfs"},
        {"zpyz", "NEW.ph", "CASE WHEN NEW.kb = 1 THEN '空白作废' END"},
    };
    QStringList functions;
    for (const LinkOf& l : links) {
        const QString table = QLatin1String(l.table);
        out << QStringLiteral("CREATE OR REPLACE FUNCTION quillmate_chain_%1() RETURNS trigger").arg(table) + head +
                   QStringLiteral(" BEGIN PERFORM quillmate_add_link('%1', NEW.rowid, %2, %3, %4); RETURN NULL; END $$")
                       .arg(table, QLatin1String(l.number), QString::fromUtf8(l.note),
                            RecordBodySql(table, Dialect::Server, QStringLiteral("NEW.")))
            << QStringLiteral("DROP TRIGGER IF EXISTS %1_chained ON %1").arg(table)
            << QStringLiteral("CREATE TRIGGER %1_chained AFTER INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION "
                              "quillmate_chain_%1()")
                   .arg(table);
        functions << QStringLiteral("quillmate_chain_%1()").arg(table);
    }
    // Nobody but the owner adds a link: the functions run only as the tables' triggers.
    functions << QStringLiteral("quillmate_add_link(text, bigint, text, text, bytea)");
    out << QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(functions.join(QStringLiteral(", ")));
    return out;
}

} // namespace Zt_typro
