#include "store/RegisterChain.h"

#include "common/Error.h"
#include "store/SharedStore.h"
#include "store/Tables.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace Zt_typro
{
namespace
{
// The tables whose rows the chain covers, in the order the first link lists them, and what each
// row's link says of it in the clerk's terms: its number (ph) and its event or kind (sm).
struct LinkOf
{
    const char* table;
    const char* number;
    const char* note;
};
const LinkOf kLinksOf[] = {
    {"zp", "NEW.ph", "NULL"},      {"zpls", "(SELECT ph FROM zp WHERE rowid = NEW.zpid)", "NEW.sj"},
    {"zpb", "NEW.qs", "NEW.hkfs"}, {"zpyz", "NEW.ph", "CASE WHEN NEW.kb = 1 THEN '空白作废' END"},
    {"rj", "NEW.rq", "NEW.fw"},
};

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
    void add(const QByteArray& data) { add(std::string_view(data.constData(), size_t(data.size()))); }
    void add(std::string_view data)
    {
        if (!data.empty() && EVP_DigestUpdate(m_ctx, data.data(), data.size()) != 1)
            throw AppError(QStringLiteral("SHA-256 计算失败 (OpenSSL)。"));
    }
    // The hash of data in one call, for the links checked by the million.
    void digest(std::string_view data, unsigned char* out)
    {
        unsigned int length = 0;
        if (EVP_DigestInit_ex2(m_ctx, m_md, nullptr) != 1 || EVP_DigestUpdate(m_ctx, data.data(), data.size()) != 1 ||
            EVP_DigestFinal_ex(m_ctx, out, &length) != 1 || length != 32)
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

// The encoding written into a buffer used again and again: no allocation per link once it has
// grown to the longest.
void appendNumber(std::string& out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, size_t(end - digits));
}

void appendField(std::string& out, const char* bytes, size_t size)
{
    appendNumber(out, qint64(size));
    out += ':';
    out.append(bytes, size);
    out += ',';
}

void appendIntField(std::string& out, qint64 value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    appendField(out, digits, size_t(end - digits));
}

// A link as the table holds it; its texts as their UTF-8 bytes.
struct Link
{
    qint64 rowid = 0;
    qint64 seq = 0;
    int version = 0;
    std::string kind;
    qint64 key = 0;
    std::string number;
    bool hasNumber = false;
    std::string note;
    bool hasNote = false;
    std::string hash; // 64 hex digits as stored; empty when the link has none

    QString kindText() const { return QString::fromStdString(kind); }
    QString numberText() const { return hasNumber ? QString::fromStdString(number) : QString(); }
    QString noteText() const { return hasNote ? QString::fromStdString(note) : QString(); }
    bool isStart() const { return kind == "qs"; }
};

constexpr char kLinkColumns[] = "rowid, xh, bb, lx, jl, ph, sm, hx";

void setText(std::string& to, bool* present, const QVariant& value)
{
    if (present)
        *present = !value.isNull();
    to = value.isNull() ? std::string() : value.toString().toStdString();
}

Link readLink(const QSqlQuery& q)
{
    Link l;
    l.rowid = q.value(0).toLongLong();
    l.seq = q.value(1).toLongLong();
    l.version = q.value(2).toInt();
    setText(l.kind, nullptr, q.value(3));
    l.key = q.value(4).toLongLong();
    setText(l.number, &l.hasNumber, q.value(5));
    setText(l.note, &l.hasNote, q.value(6));
    setText(l.hash, nullptr, q.value(7));
    return l;
}

void appendHeader(std::string& out, const Link& l)
{
    appendIntField(out, l.seq);
    appendIntField(out, l.version);
    appendField(out, l.kind.data(), l.kind.size());
    appendIntField(out, l.key);
    if (l.hasNumber)
        appendField(out, l.number.data(), l.number.size());
    else
        out += '~';
    if (l.hasNote)
        appendField(out, l.note.data(), l.note.size());
    else
        out += '~';
}

using Digest = std::array<unsigned char, 32>;

// SHA-256(previous ‖ header ‖ body), the message built in message.
Digest linkDigest(Hasher& hasher, std::string& message, const unsigned char* previous, const Link& l,
                  std::string_view body)
{
    message.clear();
    message.append(reinterpret_cast<const char*>(previous), 32);
    appendHeader(message, l);
    message.append(body);
    Digest out;
    hasher.digest(message, out.data());
    return out;
}

QByteArray linkHash(Hasher& hasher, const QByteArray& previous, const Link& l, std::string_view body)
{
    std::string message;
    const Digest d = linkDigest(hasher, message, reinterpret_cast<const unsigned char*>(previous.constData()), l, body);
    return QByteArray(reinterpret_cast<const char*>(d.data()), 32);
}

// Whether a stored hash (64 lower-case hex digits) is digest.
bool isHashOf(std::string_view hex, const Digest& digest)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    if (hex.size() != 64)
        return false;
    for (size_t i = 0; i < digest.size(); ++i) {
        if (hex[2 * i] != kDigits[digest[i] >> 4] || hex[2 * i + 1] != kDigits[digest[i] & 15])
            return false;
    }
    return true;
}

// The links' hashes worked out on a thread of their own while the next links and records are
// read: the full check of a large register takes the longer of the two, not their sum. The
// links are handed over in batches, each link as 32 bytes left for the previous hash, its
// header and its body, with the hash it holds.
class HashPipeline
{
public:
    HashPipeline()
    {
        for (auto& batch : m_batches)
            m_free.push_back(&batch);
        m_filling = takeFree();
        m_thread = std::thread([this] { run(); });
    }
    ~HashPipeline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    HashPipeline(const HashPipeline&) = delete;
    HashPipeline& operator=(const HashPipeline&) = delete;

    void add(const Link& link, std::string_view body)
    {
        Batch& b = *m_filling;
        b.starts.push_back(b.messages.size());
        b.messages.append(32, '\0');
        appendHeader(b.messages, link);
        b.messages.append(body);
        if (link.hash.size() == 64)
            b.hashes.append(link.hash);
        else
            b.hashes.append(64, '-'); // no hash is that
        if (b.starts.size() == kLinksPerBatch)
            hand(false);
    }

    // Whether a hash already worked out differs from the one its link holds.
    bool mismatched() const { return m_mismatch.load(std::memory_order_relaxed); }

    // Waits for the last hashes: true when every link held its own.
    bool finish()
    {
        hand(true);
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done || m_mismatch; });
        if (!m_error.isEmpty())
            throw AppError(m_error);
        return !m_mismatch;
    }

private:
    static constexpr size_t kLinksPerBatch = 4096;

    struct Batch
    {
        std::string messages;
        std::vector<size_t> starts;
        std::string hashes; // 64 hex digits for each link
        bool last = false;
    };

    Batch* takeFree()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_free.empty() || m_mismatch; });
        // Once the hashing stopped, what is added is never looked at: one batch takes it.
        Batch* b = m_free.empty() ? m_filling : m_free.front();
        if (!m_free.empty())
            m_free.pop_front();
        b->messages.clear();
        b->starts.clear();
        b->hashes.clear();
        b->last = false;
        return b;
    }

    void hand(bool last)
    {
        m_filling->last = last;
        {
            std::lock_guard lock(m_mutex);
            if (m_mismatch) {
                m_filling->messages.clear();
                m_filling->starts.clear();
                m_filling->hashes.clear();
                return;
            }
            m_ready.push_back(m_filling);
        }
        m_changed.notify_all();
        if (!last)
            m_filling = takeFree();
    }

    void run()
    {
        try {
            hashBatches();
        } catch (const AppError& e) {
            {
                std::lock_guard lock(m_mutex);
                m_error = e.message();
                m_mismatch = true;
            }
            m_changed.notify_all();
        }
    }

    void hashBatches()
    {
        Hasher hasher;
        Digest previous{};
        for (;;) {
            Batch* b = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_ready.empty() || m_stopping; });
                if (m_ready.empty())
                    return;
                b = m_ready.front();
                m_ready.pop_front();
            }
            bool whole = true;
            for (size_t i = 0; i < b->starts.size() && whole; ++i) {
                const size_t end = i + 1 < b->starts.size() ? b->starts[i + 1] : b->messages.size();
                std::memcpy(b->messages.data() + b->starts[i], previous.data(), 32);
                hasher.digest(std::string_view(b->messages).substr(b->starts[i], end - b->starts[i]), previous.data());
                whole = isHashOf(std::string_view(b->hashes).substr(64 * i, 64), previous);
            }
            {
                std::lock_guard lock(m_mutex);
                if (!whole)
                    m_mismatch = true;
                if (b->last)
                    m_done = true;
                m_free.push_back(b);
            }
            m_changed.notify_all();
            if (!whole)
                return;
        }
    }

    std::array<Batch, 3> m_batches;
    Batch* m_filling = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch*> m_free;
    std::deque<Batch*> m_ready;
    bool m_stopping = false;
    bool m_done = false;
    std::atomic<bool> m_mismatch{false};
    QString m_error;
    std::thread m_thread;
};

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
    if (kind == QLatin1String("rj"))
        return QStringLiteral("日结记录");
    return kind;
}

// The SQLite connection under a Qt one: the full check reads the file's links and records
// through SQLite's own interface, without a Qt value made for every column of millions of rows.
// Null for any other driver.
sqlite3* sqliteHandle(QSqlDatabase db)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// One statement of SQLite's interface, finalized when it goes.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* handle, const QString& sql, const QString& what)
        : m_handle(handle),
          m_what(what)
    {
        if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &m_statement, nullptr) != SQLITE_OK)
            fail();
    }
    ~SqliteStatement() { sqlite3_finalize(m_statement); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // The next row; false at the end, and from then on (SQLite would start again).
    bool step()
    {
        if (m_done)
            return false;
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            fail();
        m_done = true;
        return false;
    }
    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    // The column's text (as SQL would turn it to text) and its byte count; null for NULL.
    const char* text(int column, size_t* size) const
    {
        const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        if (!bytes && sqlite3_column_type(m_statement, column) != SQLITE_NULL)
            fail();
        *size = bytes ? size_t(sqlite3_column_bytes(m_statement, column)) : 0;
        return bytes;
    }
    // The column's text into to; false for NULL (to then empty).
    bool copyText(int column, std::string& to) const
    {
        size_t size = 0;
        const char* bytes = text(column, &size);
        to.assign(bytes ? bytes : "", size);
        return bytes != nullptr;
    }

private:
    [[noreturn]] void fail() const
    {
        throw AppError(QStringLiteral("%1: %2").arg(m_what, QString::fromUtf8(sqlite3_errmsg(m_handle))));
    }

    sqlite3* m_handle;
    QString m_what;
    sqlite3_stmt* m_statement = nullptr;
    bool m_done = false;
};

// The links in the order of their numbers.
class LinkSource
{
public:
    virtual ~LinkSource() = default;
    virtual bool next(Link* link) = 0;
};

// Through Qt, a page at a time: the server's driver would otherwise hold every row at once.
class QtLinkSource : public LinkSource
{
public:
    explicit QtLinkSource(QSqlDatabase db)
        : m_db(db),
          m_sql(QStringLiteral("SELECT %1 FROM jyl WHERE (xh, rowid) > (?, ?) ORDER BY xh, rowid LIMIT %2")
                    .arg(QLatin1String(kLinkColumns))
                    .arg(kRowsPerRead))
    {
    }

    bool next(Link* link) override
    {
        if (m_at == m_page.size() && !fetch())
            return false;
        *link = m_page[m_at++];
        return true;
    }

private:
    bool fetch()
    {
        if (m_done)
            return false;
        const qint64 seq = m_page.empty() ? std::numeric_limits<qint64>::min() : m_page.back().seq;
        const qint64 rowid = m_page.empty() ? std::numeric_limits<qint64>::min() : m_page.back().rowid;
        m_page.clear();
        m_at = 0;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (!q.prepare(m_sql))
            throw AppError(failed(QStringLiteral("无法读取校验链"), q.lastError()));
        q.addBindValue(seq);
        q.addBindValue(rowid);
        if (!q.exec())
            throw AppError(failed(QStringLiteral("无法读取校验链"), q.lastError()));
        while (q.next())
            m_page.push_back(readLink(q));
        if (q.lastError().isValid())
            throw AppError(failed(QStringLiteral("无法读取校验链"), q.lastError()));
        m_done = m_page.size() < size_t(kRowsPerRead);
        return !m_page.empty();
    }

    QSqlDatabase m_db;
    QString m_sql;
    std::vector<Link> m_page;
    size_t m_at = 0;
    bool m_done = false;
};

// In the order of their numbers, or (quicker: no index to follow) in the order they were
// written, which is the same in a register no one has touched.
class SqliteLinkSource : public LinkSource
{
public:
    SqliteLinkSource(sqlite3* handle, bool asWritten)
        : m_read(
              handle,
              QStringLiteral("SELECT %1 FROM jyl ORDER BY %2")
                  .arg(QLatin1String(kLinkColumns), asWritten ? QStringLiteral("rowid") : QStringLiteral("xh, rowid")),
              QStringLiteral("无法读取校验链"))
    {
    }

    bool next(Link* link) override
    {
        if (!m_read.step())
            return false;
        link->rowid = m_read.integer(0);
        link->seq = m_read.integer(1);
        link->version = int(m_read.integer(2));
        m_read.copyText(3, link->kind);
        link->key = m_read.integer(4);
        link->hasNumber = m_read.copyText(5, link->number);
        link->hasNote = m_read.copyText(6, link->note);
        m_read.copyText(7, link->hash);
        return true;
    }

private:
    SqliteStatement m_read;
};

std::unique_ptr<LinkSource> linkSource(QSqlDatabase db)
{
    if (sqlite3* handle = sqliteHandle(db))
        return std::make_unique<SqliteLinkSource>(handle, false);
    return std::make_unique<QtLinkSource>(db);
}

// The rows of one chained table in key order, each as its key and its body.
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual bool next(qint64* key, std::string* body) = 0;
};

// Through Qt, a page at a time, the body computed by the store's SQL.
class QtRowSource : public RowSource
{
public:
    QtRowSource(QSqlDatabase db, const QString& table, Dialect dialect)
        : m_db(db),
          m_table(table),
          m_sql(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT %3")
                    .arg(RecordBodySql(table, dialect), table)
                    .arg(kRowsPerRead))
    {
    }

    bool next(qint64* key, std::string* body) override
    {
        if (m_at == m_page.size() && !fetch())
            return false;
        *key = m_page[m_at].first;
        body->assign(m_page[m_at].second.constData(), size_t(m_page[m_at].second.size()));
        ++m_at;
        return true;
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
};

// The file's rows read by SQLite, the body encoded here exactly as RecordBodySql does in SQL:
// each column as SQL turns it to text, the operator of an event without the move's mark.
class SqliteRowSource : public RowSource
{
public:
    SqliteRowSource(sqlite3* handle, const QString& table)
        : m_read(handle, selectColumns(table), QStringLiteral("无法读取数据表 %1").arg(table)),
          m_columns(int(RegisterTable(table).columns.size())),
          m_mark(kBeforeMoveMark)
    {
        if (table == QLatin1String("zpls")) {
            int i = 0;
            for (const Column& c : RegisterTable(table).columns) {
                if (qstrcmp(c.name, "czy") == 0)
                    m_markedColumn = i;
                ++i;
            }
        }
    }

    bool next(qint64* key, std::string* body) override
    {
        if (!m_read.step())
            return false;
        *key = m_read.integer(0);
        body->clear();
        for (int i = 0; i < m_columns; ++i) {
            size_t size = 0;
            const char* bytes = m_read.text(i + 1, &size);
            if (!bytes) {
                *body += '~';
                continue;
            }
            if (i == m_markedColumn && size >= m_mark.size() && std::memcmp(bytes, m_mark.data(), m_mark.size()) == 0) {
                bytes += m_mark.size();
                size -= m_mark.size();
            }
            appendField(*body, bytes, size);
        }
        return true;
    }

private:
    static QString selectColumns(const QString& table)
    {
        QStringList names{QStringLiteral("rowid")};
        for (const Column& c : RegisterTable(table).columns)
            names << QString::fromLatin1(c.name);
        return QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(names.join(QStringLiteral(", ")), table);
    }

    SqliteStatement m_read;
    int m_columns;
    std::string_view m_mark;
    int m_markedColumn = -1;
};

// A read-only connection of the check's own to the file, used by one thread (so SQLite takes no
// lock of its own around every call), reading in one transaction.
class ReadingConnection
{
public:
    explicit ReadingConnection(const QByteArray& path)
    {
        if (sqlite3_open_v2(path.constData(), &m_handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK ||
            sqlite3_exec(m_handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw AppError(QStringLiteral("无法打开数据库文件 %1: %2")
                               .arg(QString::fromUtf8(path), QString::fromUtf8(sqlite3_errmsg(m_handle))));
        sqlite3_busy_timeout(m_handle, 5000);
    }
    ~ReadingConnection() { sqlite3_close_v2(m_handle); }
    ReadingConnection(const ReadingConnection&) = delete;
    ReadingConnection& operator=(const ReadingConnection&) = delete;
    sqlite3* handle() const { return m_handle; }

private:
    sqlite3* m_handle = nullptr;
};

// Tables of the file read ahead on a thread of their own, through a read-only connection of its
// own to the same file, while the links are read on the caller's: the large tables need not
// wait their turn. Opened while the caller reads the file in a transaction of its own, it sees
// what the caller sees (no one can write the file meanwhile); where it saw anything else, its
// rows would not fit the links and the chain would not be found whole.
class ReadAhead
{
public:
    ReadAhead(const QByteArray& path, const QStringList& tables)
        : m_path(path),
          m_streams(size_t(tables.size()))
    {
        for (size_t i = 0; i < m_streams.size(); ++i) {
            m_streams[i].table = tables.at(qsizetype(i));
            for (auto& batch : m_streams[i].batches)
                m_streams[i].free.push_back(&batch);
        }
        m_thread = std::thread([this] { run(); });
    }
    ~ReadAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    int streamOf(const QString& table) const
    {
        for (size_t i = 0; i < m_streams.size(); ++i) {
            if (m_streams[i].table == table)
                return int(i);
        }
        return -1;
    }

    // The next row of a stream, as RowSource::next.
    bool next(int stream, qint64* key, std::string* body)
    {
        Stream& s = m_streams[size_t(stream)];
        if (!s.reading || s.at == s.reading->keys.size()) {
            if (s.reading && s.reading->last)
                return false;
            std::unique_lock lock(m_mutex);
            if (s.reading) {
                s.free.push_back(s.reading);
                s.reading = nullptr;
                m_changed.notify_all();
            }
            m_changed.wait(lock, [&s] { return !s.ready.empty(); });
            s.reading = s.ready.front();
            s.ready.pop_front();
            s.at = 0;
            if (!s.reading->error.isEmpty())
                throw AppError(s.reading->error);
            if (s.reading->keys.empty())
                return false;
        }
        *key = s.reading->keys[s.at];
        const size_t start = s.at == 0 ? 0 : s.reading->ends[s.at - 1];
        body->assign(s.reading->bodies, start, s.reading->ends[s.at] - start);
        ++s.at;
        return true;
    }

private:
    static constexpr size_t kRowsPerBatch = 4096;

    struct Batch
    {
        std::vector<qint64> keys;
        std::string bodies;
        std::vector<size_t> ends;
        bool last = false;
        QString error;
    };

    struct Stream
    {
        QString table;
        std::array<Batch, 3> batches;
        std::deque<Batch*> free;  // the reader's to fill
        std::deque<Batch*> ready; // filled, for the caller
        bool finished = false;    // the reader's: its last batch is handed over
        Batch* reading = nullptr; // the caller's
        size_t at = 0;
    };

    void run()
    {
        std::vector<std::unique_ptr<SqliteRowSource>> sources;
        std::optional<ReadingConnection> connection;
        QString error;
        try {
            connection.emplace(m_path);
            for (const Stream& s : m_streams)
                sources.push_back(std::make_unique<SqliteRowSource>(connection->handle(), s.table));
        } catch (const AppError& e) {
            error = e.message();
        }
        std::string body;
        for (;;) {
            size_t stream = 0;
            Batch* b = nullptr;
            {
                // The stream that has room; the caller takes from them in its own order.
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] {
                    if (m_stopping)
                        return true;
                    for (stream = 0; stream < m_streams.size(); ++stream) {
                        if (!m_streams[stream].finished && !m_streams[stream].free.empty())
                            return true;
                    }
                    return false;
                });
                if (m_stopping)
                    return;
                b = m_streams[stream].free.front();
                m_streams[stream].free.pop_front();
            }
            b->keys.clear();
            b->bodies.clear();
            b->ends.clear();
            b->error = error;
            b->last = !error.isEmpty();
            if (error.isEmpty()) {
                try {
                    qint64 key = 0;
                    while (b->keys.size() < kRowsPerBatch) {
                        if (!sources[stream]->next(&key, &body)) {
                            b->last = true;
                            break;
                        }
                        b->keys.push_back(key);
                        b->bodies.append(body);
                        b->ends.push_back(b->bodies.size());
                    }
                } catch (const AppError& e) {
                    b->error = e.message();
                    b->last = true;
                }
            }
            {
                std::lock_guard lock(m_mutex);
                m_streams[stream].ready.push_back(b);
                m_streams[stream].finished = b->last;
            }
            m_changed.notify_all();
        }
    }

    QByteArray m_path;
    std::vector<Stream> m_streams;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::thread m_thread;
};

class ReadAheadRows : public RowSource
{
public:
    ReadAheadRows(ReadAhead& ahead, int stream)
        : m_ahead(ahead),
          m_stream(stream)
    {
    }
    bool next(qint64* key, std::string* body) override { return m_ahead.next(m_stream, key, body); }

private:
    ReadAhead& m_ahead;
    int m_stream;
};

// How the full check reads a file quickly: the links and the small tables through a connection
// of the check's own, the cheques and their events (the large tables) read ahead on threads.
struct QuickReading
{
    explicit QuickReading(const QByteArray& path)
        : connection(path),
          ahead(path, {QStringLiteral("zp"), QStringLiteral("zpls")})
    {
    }
    ReadingConnection connection;
    ReadAhead ahead;
};

std::unique_ptr<RowSource> rowSource(QSqlDatabase db, const QString& table, Dialect dialect, QuickReading* quick)
{
    if (quick && quick->ahead.streamOf(table) >= 0)
        return std::make_unique<ReadAheadRows>(quick->ahead, quick->ahead.streamOf(table));
    if (quick)
        return std::make_unique<SqliteRowSource>(quick->connection.handle(), table);
    if (sqlite3* handle = sqliteHandle(db))
        return std::make_unique<SqliteRowSource>(handle, table);
    return std::make_unique<QtRowSource>(db, table, dialect);
}

// The rows of one chained table in key order. Rows read past while looking for a later key wait
// in pending until a link claims them; what no link claims is a record on no link.
class TableRows
{
public:
    TableRows(QSqlDatabase db, const QString& table, Dialect dialect, QuickReading* quick = nullptr)
        : m_table(table),
          m_source(rowSource(db, table, dialect, quick))
    {
    }

    const QString& table() const { return m_table; }

    // The body of the row with key, which no link took before (valid until the next call);
    // null when there is none.
    const std::string* take(qint64 key)
    {
        if (auto it = m_pending.find(key); it != m_pending.end()) {
            m_taken = std::move(it->second);
            m_pending.erase(it);
            return &m_taken;
        }
        qint64 k = 0;
        while (m_source->next(&k, &m_row)) {
            if (k == key)
                return &m_row;
            m_pending.emplace(k, m_row);
            if (k > key)
                return nullptr;
        }
        return nullptr;
    }

    // Rows of the table a link could have been given instead: those waiting and a few more.
    const std::map<qint64, std::string>& lookAhead()
    {
        qint64 k = 0;
        for (int i = 0; i < kRowsLookedAhead && m_source->next(&k, &m_row); ++i)
            m_pending.emplace(k, m_row);
        return m_pending;
    }

    // The first row no link took, if any.
    std::optional<qint64> leftOver()
    {
        if (!m_pending.empty())
            return m_pending.begin()->first;
        qint64 k = 0;
        if (!m_source->next(&k, &m_row))
            return std::nullopt;
        m_pending.emplace(k, m_row);
        return k;
    }

private:
    QString m_table;
    std::unique_ptr<RowSource> m_source;
    std::string m_row;
    std::string m_taken;
    std::map<qint64, std::string> m_pending;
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
    while (true) {
        // A row past the coverage is left for its own link.
        const std::optional<qint64> next = rows.leftOver();
        if (!next || *next > lastKey)
            break;
        const std::string* body = rows.take(*next);
        key = *next;
        hasher.add(intField(key));
        hasher.add(*body);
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
        q.prepare(
            QStringLiteral("SELECT qs || ' 至 ' || zz, '购入' || hkfs || '支票簿', fssj FROM zpb WHERE rowid = ?"));
    } else if (p.kind == QLatin1String("zpyz")) {
        q.prepare(QStringLiteral("SELECT ph, CASE WHEN kb = 1 THEN '空白作废' ELSE '用于支票' END, NULL FROM zpyz"
                                 " WHERE rowid = ?"));
    } else if (p.kind == QLatin1String("rj")) {
        q.prepare(QStringLiteral("SELECT rq, '日结 ' || coalesce(fw, '全部操作员'), fssj FROM rj WHERE rowid = ?"));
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
    if (link->hasNumber)
        p.number = link->numberText();
    if (p.kind == QLatin1String("zpls") && link->hasNote)
        p.event = link->noteText();
    if (found)
        return;
    p.number = link->numberText();
    if (p.kind == QLatin1String("zpls"))
        p.event = link->noteText();
    else if (p.kind == QLatin1String("zpb"))
        p.event = QStringLiteral("购入%1支票簿").arg(link->noteText());
    else if (p.kind == QLatin1String("zpyz"))
        p.event = link->hasNote ? link->noteText() : QStringLiteral("用于支票");
    else if (p.kind == QLatin1String("rj"))
        p.event = QStringLiteral("日结 %1").arg(link->hasNote ? link->noteText() : QStringLiteral("全部操作员"));
    else
        p.event = kindCaption(p.kind);
}

ChainProblem problemAt(QSqlDatabase db, ChainFault fault, const Link& link, const QString& detail = {})
{
    ChainProblem p;
    p.fault = fault;
    p.seq = link.seq;
    p.kind = link.kindText();
    p.key = link.key;
    p.detail = detail;
    describe(db, p, &link);
    return p;
}

// Whether the database has the table, asked without touching it: on the server a failed
// statement would end the transaction the check reads in.
bool tableExists(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    const bool server = db.driverName() == QLatin1String("QPSQL");
    if (!q.prepare(server ? QStringLiteral("SELECT to_regclass(?) IS NOT NULL")
                          : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?")))
        throw AppError(failed(QStringLiteral("无法读取数据表 %1").arg(table), q.lastError()));
    q.addBindValue(table);
    if (!q.exec() || !q.next())
        throw AppError(failed(QStringLiteral("无法读取数据表 %1").arg(table), q.lastError()));
    return q.value(0).toBool();
}

// The place of a table among ChainedTables(), -1 for none.
int chainedTableIndex(const std::string& kind)
{
    static const std::vector<std::string> tables = [] {
        std::vector<std::string> out;
        for (const QString& t : ChainedTables())
            out.push_back(t.toStdString());
        return out;
    }();
    for (size_t i = 0; i < tables.size(); ++i) {
        if (tables[i] == kind)
            return int(i);
    }
    return -1;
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
    if (link.hash.empty()) {
        *detail = QStringLiteral("这条链接没有哈希值，不是本程序写入的");
        return ChainFault::Unsealed;
    }
    if (link.version != kChainEncoding) {
        *detail = QStringLiteral("编码版本 %1 本程序不认识").arg(link.version);
        return ChainFault::Unknown;
    }
    if (link.isStart() ? link.seq != 1 : chainedTableIndex(link.kind) < 0) {
        *detail = QStringLiteral("记录种类 %1 不应出现在这里").arg(link.kindText());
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
        what = QStringLiteral(
            "本机上次见到的链接已被改写：登记簿在它之前的记录被改动后重新计算了校验链，或被换成了另一个登记簿");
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
    QStringList out;
    for (const LinkOf& l : kLinksOf)
        out << QString::fromLatin1(l.table);
    return out;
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
    return tableExists(db, QStringLiteral("jyl"));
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

namespace
{
// The links and every chained table read side by side, each once in its own order. Quick (the
// file's way): the links in the order they were written and their hashes worked out on a
// second thread, which says only whether the chain is whole; any fault is looked for again
// the exact way, link by link, to be named.
ChainReport checkChain(QSqlDatabase db, Dialect dialect, const WorkProgress& progress, QuickReading* quick)
{
    ChainReport report;
    report.head = ReadChainHead(db);
    // Numbered from 1 without gaps: a quick reading that finds the chain whole has counted them.
    report.recorded = quick ? report.head.seq : countLinks(db);
    std::vector<std::unique_ptr<TableRows>> tables;
    for (const QString& t : ChainedTables())
        tables.push_back(std::make_unique<TableRows>(db, t, dialect, quick));
    const std::unique_ptr<LinkSource> links = quick
                                                  ? std::make_unique<SqliteLinkSource>(quick->connection.handle(), true)
                                                  : linkSource(db);
    std::optional<HashPipeline> pipeline;
    if (quick)
        pipeline.emplace();
    const auto notWhole = [&report] {
        report.problem = ChainProblem{};
        return report;
    };
    Hasher hasher;
    Hasher digester;
    std::string message;
    const std::string noBody;
    Digest previous{};
    qint64 expected = 1;
    Link link;
    while (links->next(&link)) {
        QString detail;
        if (const auto fault = linkShapeFault(link, expected, &detail)) {
            report.problem = shapeProblem(db, *fault, link, expected, detail);
            return report;
        }
        const std::string* body = &noBody;
        const int table = link.isStart() ? -1 : chainedTableIndex(link.kind);
        if (link.isStart()) {
            const auto coverage = parseCoverage(link.noteText());
            if (!coverage) {
                report.problem = problemAt(db, ChainFault::Changed, link, QStringLiteral("第一条链接的说明被改动"));
                return report;
            }
            for (const Coverage& c : *coverage) {
                const Coverage now = digestRows(digester, *tables.at(size_t(ChainedTables().indexOf(c.table))),
                                                c.lastKey);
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
        } else if (body = tables[size_t(table)]->take(link.key); !body) {
            report.problem = problemAt(db, ChainFault::Missing, link);
            return report;
        }
        if (pipeline) {
            pipeline->add(link, *body);
            if (report.checked % 4096 == 0 && pipeline->mismatched())
                return notWhole();
        } else if (const Digest hash = linkDigest(hasher, message, previous.data(), link, *body);
                   isHashOf(link.hash, hash)) {
            previous = hash;
        } else {
            // The record another link of the same table holds, in this link's place: moved.
            if (table >= 0) {
                for (const auto& [key, other] : tables[size_t(table)]->lookAhead()) {
                    if (isHashOf(link.hash, linkDigest(hasher, message, previous.data(), link, other))) {
                        ChainProblem p = problemAt(db, ChainFault::OutOfOrder, link);
                        ChainProblem moved;
                        moved.kind = link.kindText();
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
        ++report.checked;
        ++expected;
        if (progress && report.checked % 20000 == 0 && !progress(report.checked, report.recorded))
            throw AppError(QStringLiteral("校验已取消，已校验 %1 条链接，没有发现改动。").arg(report.checked));
    }
    // A record no link took: slipped in outside the program, or its link removed.
    for (const auto& rows : tables) {
        if (const auto key = rows->leftOver()) {
            ChainProblem p;
            p.fault = ChainFault::Inserted;
            p.kind = rows->table();
            p.key = *key;
            describe(db, p, nullptr);
            report.problem = p;
            return report;
        }
    }
    // What the quick reading saw must be what the caller's connection counts.
    if (pipeline && (!pipeline->finish() || report.checked != report.recorded ||
                     QString::fromStdString(link.hash) != report.head.hash))
        return notWhole();
    if (progress)
        progress(report.recorded, report.recorded);
    return report;
}
} // namespace

ChainReport VerifyChain(QSqlDatabase db, Dialect dialect, const WorkProgress& progress)
{
    if (!HasChain(db)) {
        ChainReport report;
        report.chained = false;
        return report;
    }
    // The quick reading goes through connections of its own, which see what is committed: not
    // for a file the caller is changing (a backup being made ready to restore).
    sqlite3* handle = sqliteHandle(db);
    const char* path = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (path && *path && sqlite3_txn_state(handle, "main") != SQLITE_TXN_WRITE) {
        bool cancelled = false;
        const WorkProgress watched = [&](qint64 done, qint64 total) {
            cancelled = progress && !progress(done, total);
            return !cancelled;
        };
        try {
            QuickReading quick{QByteArray(path)};
            ChainReport report = checkChain(db, dialect, progress ? watched : WorkProgress(), &quick);
            if (report.whole())
                return report;
        } catch (const AppError&) {
            // Read again the exact way, which says what failed; a cancel stays a cancel.
            if (cancelled)
                throw;
        }
    }
    return checkChain(db, dialect, progress, nullptr);
}

std::optional<ChainProblem> KnownLinkProblem(QSqlDatabase db, const ChainHead& known)
{
    if (known.isEmpty())
        return std::nullopt;
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("SELECT %1 FROM jyl WHERE xh = ? ORDER BY rowid LIMIT 1").arg(QLatin1String(kLinkColumns)));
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
    p.kind = link.kindText();
    p.key = link.key;
    if (QString::fromStdString(link.hash) != known.hash) {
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
        if (!link.isStart()) {
            const auto found = bodies.constFind(link.rowid);
            if (found == bodies.cend()) {
                report.problem = problemAt(db, ChainFault::Missing, link);
                return report;
            }
            body = *found;
        }
        const QByteArray hash = linkHash(hasher, previous, link,
                                         std::string_view(body.constData(), size_t(body.size())));
        if (hash.toHex().toStdString() != link.hash) {
            report.problem = problemAt(db, ChainFault::Changed, link);
            return report;
        }
        previous = hash;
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
            if (!link.hash.empty()) {
                previous = QByteArray::fromHex(QByteArray::fromStdString(link.hash));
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
        if (chainedTableIndex(link.kind) < 0)
            throw AppError(QStringLiteral("校验链中有本程序不认识的链接 (第 %1 条，%2)，没有保存。")
                               .arg(link.seq)
                               .arg(link.kindText()));
        QSqlQuery read(db);
        read.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                         .arg(RecordBodySql(link.kindText(), Dialect::File), link.kindText()));
        read.addBindValue(link.key);
        if (!read.exec() || !read.next())
            throw AppError(failed(QStringLiteral("无法读取第 %1 条链接的记录").arg(link.seq), read.lastError()));
        const QByteArray body = read.value(0).toByteArray();
        const QByteArray hash = linkHash(hasher, previous, link,
                                         std::string_view(body.constData(), size_t(body.size())));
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
        // A table that comes with a later step of the same upgrade has no rows to cover yet.
        if (!tableExists(db, t))
            continue;
        TableRows rows(db, t, dialect);
        coverage << digestRows(digester, rows, std::numeric_limits<qint64>::max());
    }
    Link link;
    link.seq = 1;
    link.version = kChainEncoding;
    link.kind = "qs";
    link.key = 0;
    const QString note = coverageText(coverage);
    link.note = note.toStdString();
    link.hasNote = true;
    Hasher hasher;
    const QByteArray hash = linkHash(hasher, zeroHash(), link, {});
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO jyl (xh, bb, lx, jl, ph, sm, hx) VALUES (1, ?, 'qs', 0, NULL, ?, ?)")))
        throw AppError(failed(QStringLiteral("无法建立校验链"), q.lastError()));
    q.addBindValue(kChainEncoding);
    q.addBindValue(note);
    q.addBindValue(QString::fromLatin1(hash.toHex()));
    if (!q.exec())
        throw AppError(failed(QStringLiteral("无法建立校验链"), q.lastError()));
}

QString FileLinkTrigger(const QString& table)
{
    for (const LinkOf& l : kLinksOf) {
        if (table != QLatin1String(l.table))
            continue;
        return QStringLiteral("CREATE TRIGGER %1_chained AFTER INSERT ON %1 BEGIN"
                              " INSERT INTO jyl (xh, bb, lx, jl, ph, sm) VALUES"
                              " ((SELECT coalesce(max(xh), 0) + 1 FROM jyl), %2, '%1', NEW.rowid, %3, %4); END")
            .arg(QLatin1String(l.table))
            .arg(kChainEncoding)
            .arg(QLatin1String(l.number), QString::fromUtf8(l.note));
    }
    throw AppError(QStringLiteral("数据表 %1 不在校验链中。").arg(table));
}

QStringList FileChainTriggers(int version)
{
    QStringList out;
    for (const LinkOf& l : kLinksOf) {
        if (RegisterTable(QLatin1String(l.table)).since <= version)
            out << FileLinkTrigger(QLatin1String(l.table));
    }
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
    const QString head = QStringLiteral(
                             " LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, %1, pg_temp AS $$")
                             .arg(schema);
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
    QStringList functions;
    for (const LinkOf& l : kLinksOf) {
        const QString table = QLatin1String(l.table);
        out << QStringLiteral("CREATE OR REPLACE FUNCTION quillmate_chain_%1() RETURNS trigger").arg(table) + head +
                   QStringLiteral(" BEGIN PERFORM quillmate_add_link('%1', NEW.rowid, %2, %3, %4); RETURN NULL; END $$")
                       .arg(table, QLatin1String(l.number), QString::fromUtf8(l.note),
                            RecordBodySql(table, Dialect::Server, QStringLiteral("NEW.")))
            << QStringLiteral("DROP TRIGGER IF EXISTS %1_chained ON %1").arg(table)
            // At the commit, in the order the records were added: the lock that makes the links
            // serial is then held only while the transaction ends, not while the clerk's
            // transaction does its work, so clerks printing at once hardly wait for one another.
            << QStringLiteral("CREATE CONSTRAINT TRIGGER %1_chained AFTER INSERT ON %1 DEFERRABLE INITIALLY DEFERRED"
                              " FOR EACH ROW EXECUTE FUNCTION quillmate_chain_%1()")
                   .arg(table);
        functions << QStringLiteral("quillmate_chain_%1()").arg(table);
    }
    // Nobody but the owner adds a link: the functions run only as the tables' triggers.
    functions << QStringLiteral("quillmate_add_link(text, bigint, text, text, bytea)");
    out << QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(functions.join(QStringLiteral(", ")));
    return out;
}

} // namespace Zt_typro
