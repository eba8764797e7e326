#include "store/Catalogue.h"

#include "store/ChequeHistory.h"
#include "store/Schema.h"

#include <array>

namespace Zt_typro
{
namespace
{
// A register search's value and its filters' five (RegisterFilterValues): none is written.
const QStringList kSearchValues(6);

// Payee lists come most used first; payees used equally often keep the order they were added.
const std::array<Statement, 56> kCatalogue = {{
    {Stmt::S1, "S1", "select skrmc from skr order by cs desc, rowid", {}},
    {Stmt::S2, "S2", "select skrmc from skr order by cs desc, rowid", {}},
    {Stmt::S3, "S3", "select skrmc, zh, khh, cs from skr order by cs desc, rowid", {}},
    {Stmt::S4, "S4", "select skrmc, zh, khh, cs from skr order by cs desc, rowid", {}},
    {Stmt::S5, "S5", "select skrmc, zh, khh, cs from skr where skrmc = ? order by rowid", {QString()}},
    {Stmt::S6, "S6", "select skrmc, zh, khh, cs from skr where skrmc = ? order by rowid", {QString()}},
    {Stmt::S7, "S7", "insert into skr (skrmc) values (?)", {QStringLiteral("skr.skrmc")}},
    {Stmt::S8, "S8", "update skr set cs = cs + 1 where skrmc = ?", {QString()}},
    {Stmt::S9, "S9", "select skrmc, zh, khh, cs from skr where skrmc = ? order by rowid", {QString()}},
    {Stmt::S10,
     "S10",
     "insert into skr (skrmc, zh, khh) values (?, ?, ?)",
     {QStringLiteral("skr.skrmc"), QStringLiteral("skr.zh"), QStringLiteral("skr.khh")}},
    {Stmt::S11,
     "S11",
     "update skr set zh = ?, khh = ? where skrmc = ?",
     {QStringLiteral("skr.zh"), QStringLiteral("skr.khh"), QString()}},
    {Stmt::Z1,
     "Z1",
     "insert into zp (ph, skr, je, yt, nian, yue, ri, fjxx, rq, hkfs) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
     {QStringLiteral("zp.ph"), QStringLiteral("zp.skr"), QStringLiteral("zp.je"), QStringLiteral("zp.yt"),
      QStringLiteral("zp.nian"), QStringLiteral("zp.yue"), QStringLiteral("zp.ri"), QStringLiteral("zp.fjxx"),
      QStringLiteral("zp.rq"), QStringLiteral("zp.hkfs")}},
    // The register searches show each cheque's state (zt) from its history, and the account and
    // book of its leaf; the state and account filters follow the search's own condition.
    {Stmt::Z2, "Z2",
     "select zp.ph, rq, skr, je, yt, zp.hkfs, " CHEQUE_STATE_SQL " as zt, " CHEQUE_LEAF_COLUMNS_SQL
     " from zp" CHEQUE_LEAF_JOIN_SQL " where zp.ph = ?" CHEQUE_FILTER_SQL " order by zp.rowid",
     kSearchValues},
    {Stmt::Z3, "Z3",
     "select zp.ph, rq, skr, je, yt, zp.hkfs, " CHEQUE_STATE_SQL " as zt, " CHEQUE_LEAF_COLUMNS_SQL
     " from zp" CHEQUE_LEAF_JOIN_SQL " where rq between ? and ?" CHEQUE_FILTER_SQL " order by zp.rowid",
     kSearchValues + QStringList{QString()}},
    {Stmt::Z4, "Z4",
     "select zp.ph, rq, skr, je, yt, zp.hkfs, " CHEQUE_STATE_SQL " as zt, " CHEQUE_LEAF_COLUMNS_SQL
     " from zp" CHEQUE_LEAF_JOIN_SQL " where skr = ?" CHEQUE_FILTER_SQL " order by zp.rowid",
     kSearchValues},
    // The cheques of a number, with their state: asked about before the same number is stored again.
    {Stmt::Z5,
     "Z5",
     "select rowid as zpid, rq, skr, je, " CHEQUE_STATE_SQL " as zt from zp where ph = ? order by rowid",
     {QString()}},
    // One cheque as stored, with its state: printed again from the register.
    {Stmt::Z6,
     "Z6",
     "select ph, skr, je, yt, nian, yue, ri, fjxx, hkfs, rq, " CHEQUE_STATE_SQL " as zt from zp where rowid = ?",
     {QString()}},
    // The row key of the cheque just stored on this connection.
    {Stmt::Z7, "Z7", "select last_insert_rowid() as zpid", {}},
    // A cheque's history: events are only ever added.
    {Stmt::E1,
     "E1",
     "insert into zpls (zpid, sj, sm, czy, fssj) values (?, ?, ?, ?, ?)",
     {QStringLiteral("zpls.zpid"), QStringLiteral("zpls.sj"), QStringLiteral("zpls.sm"), QStringLiteral("zpls.czy"),
      QStringLiteral("zpls.fssj")}},
    {Stmt::E2, "E2", "select fssj, sj, sm, czy from zpls where zpid = ? order by rowid", {QString()}},
    {Stmt::P1, "P1", "select kjmc, kjx, kjy, win, kjyy, dy from prn where win = ? order by rowid", {QString()}},
    {Stmt::P2,
     "P2",
     "select rowid as row_id, kjmc, kjx, kjy, win, kjyy, dy from prn where win = ? order by kjx",
     {QString()}},
    {Stmt::P3,
     "P3",
     "update prn set kjx = ?, kjy = ? where kjmc = ? and win = ?",
     {QStringLiteral("prn.kjx"), QStringLiteral("prn.kjy"), QString(), QString()}},
    {Stmt::R1, "R1", "update prn set dy = ? where rowid = ?", {QStringLiteral("prn.dy"), QString()}},
    // Taken inside the transaction that stores a cheque, before its number is looked up: two
    // clerks storing the same number at the same moment then come one after the other. The file
    // needs nothing more than the write lock the transaction already holds.
    {Stmt::Z8, "Z8", "select ? as ph", {QString()}},
    // The cheques of a number as stored, with their row keys: a print kept on the computer finds
    // its cheque again in a register that was replaced meanwhile.
    {Stmt::Z9,
     "Z9",
     "select rowid as zpid, ph, skr, je, yt, nian, yue, ri, fjxx, hkfs, rq, " CHEQUE_STATE_SQL
     " as zt from zp where ph = ? order by rowid",
     {QString()}},
    // The bank accounts, the default first.
    {Stmt::A1, "A1", "select rowid as zhid, mc, fkhmc, cprzh, mr from zh order by mr desc, rowid", {}},
    {Stmt::A2,
     "A2",
     "insert into zh (mc, fkhmc, cprzh, mr) values (?, ?, ?, 0)",
     {QStringLiteral("zh.mc"), QStringLiteral("zh.fkhmc"), QStringLiteral("zh.cprzh")}},
    {Stmt::A3,
     "A3",
     "update zh set mc = ?, fkhmc = ?, cprzh = ? where rowid = ?",
     {QStringLiteral("zh.mc"), QStringLiteral("zh.fkhmc"), QStringLiteral("zh.cprzh"), QString()}},
    // One default account: the one named, every other not.
    {Stmt::A4, "A4", "update zh set mr = case when rowid = ? then 1 else 0 end", {QString()}},
    // What draws on an account already: its books and the cheques written on it.
    {Stmt::A5,
     "A5",
     "select (select count(*) from zpb where zhid = ?) + (select count(*) from zpyz where zhid = ?) as n",
     {QString(), QString()}},
    // The cheque books, oldest first, with their account.
    {Stmt::B1,
     "B1",
     "select zpb.rowid as zpbid, zpb.zhid, zh.mc, zpb.hkfs, zpb.qs, zpb.zz, zpb.gmrq, zpb.czy from zpb"
     " join zh on zh.rowid = zpb.zhid order by zpb.rowid",
     {}},
    // A book bought. On the server the operator and time are the server's.
    {Stmt::B2,
     "B2",
     "insert into zpb (zhid, hkfs, qs, zz, gmrq, czy, fssj) values (?, ?, ?, ?, ?, ?, ?)",
     {QStringLiteral("zpb.zhid"), QStringLiteral("zpb.hkfs"), QStringLiteral("zpb.qs"), QStringLiteral("zpb.zz"),
      QStringLiteral("zpb.gmrq"), QStringLiteral("zpb.czy"), QStringLiteral("zpb.fssj")}},
    // The books of an account whose numbers of that width meet the range [first, last].
    {Stmt::B3,
     "B3",
     "select rowid as zpbid, hkfs, qs, zz from zpb where zhid = ? and length(qs) = length(?) and qs <= ? and zz >= ?"
     " order by rowid",
     {QString(), QString(), QString(), QString()}},
    // The books of an account and a type, in the order they were bought: the next leaf is
    // taken from the first that has a blank leaf above its last used one.
    {Stmt::B4,
     "B4",
     "select rowid as zpbid, qs, zz, (select max(ph) from zpyz where zpyz.zpbid = zpb.rowid and kb = 0) as last"
     " from zpb where zhid = ? and hkfs = ?"
     " and coalesce((select max(ph) from zpyz where zpyz.zpbid = zpb.rowid and kb = 0), '') < zz order by rowid",
     {QString(), QString()}},
    // The last leaf of a book a payment was written on.
    {Stmt::B5, "B5", "select max(ph) as ph from zpyz where zpbid = ? and kb = 0", {QString()}},
    // The leaves used of a book, each cheque with its state and its latest event.
    {Stmt::B6,
     "B6",
     "select zp.rowid as zpid, zp.ph, zp.skr, zp.je, " CHEQUE_STATE_SQL " as zt,"
     " (select fssj from zpls where zpid = zp.rowid order by rowid desc limit 1) as fssj,"
     " (select czy from zpls where zpid = zp.rowid order by rowid desc limit 1) as czy,"
     " (select sm from zpls where zpid = zp.rowid and sj in ('作废', '遗失') order by rowid desc limit 1) as sm"
     " from zpyz join zp on zp.rowid = zpyz.zpid where zpyz.zpbid = ? order by zp.rowid",
     {QString()}},
    // One book.
    {Stmt::B7,
     "B7",
     "select zpb.rowid as zpbid, zpb.zhid, zh.mc, zpb.hkfs, zpb.qs, zpb.zz, zpb.gmrq, zpb.czy from zpb"
     " join zh on zh.rowid = zpb.zhid where zpb.rowid = ?",
     {QString()}},
    // Taken inside the transaction that stores a cheque on a leaf of a book, before the leaf is
    // looked up: two clerks taking leaves of one book come one after the other. The file needs
    // nothing more than the write lock the transaction already holds.
    {Stmt::B8, "B8", "select ? as zpbid", {QString()}},
    // The leaf a cheque just stored was written on: its account and book.
    {Stmt::Y1,
     "Y1",
     "insert into zpyz (zpid, zhid, zpbid, ph, kb) values (?, ?, ?, ?, ?)",
     {QStringLiteral("zpyz.zpid"), QStringLiteral("zpyz.zhid"), QStringLiteral("zpyz.zpbid"), QStringLiteral("zpyz.ph"),
      QStringLiteral("zpyz.kb")}},
    // The blank leaves voided or lost under a number: such a number is never registered again.
    {Stmt::Y2, "Y2", "select count(*) as n from zpyz where ph = ? and kb = 1", {QString()}},
    // A blank leaf voided or lost: a register row of its number and type, with no payment.
    {Stmt::Y3,
     "Y3",
     "insert into zp (ph, hkfs, rq) values (?, ?, ?)",
     {QStringLiteral("zp.ph"), QStringLiteral("zp.hkfs"), QStringLiteral("zp.rq")}},
    // The account and book of each cheque of the register, by row key.
    {Stmt::Y4,
     "Y4",
     "select zpyz.zhid, zpyz.zpbid, zh.mc, zh.fkhmc, zh.cprzh from zpyz join zh on zh.rowid = zpyz.zhid"
     " where zpyz.zpid = ?",
     {QString()}},
    // On the server a blank leaf is voided by one function (book, number, event, reason); the
    // file stores it with Y3, Z7, Y1 and E1 in one transaction instead.
    {Stmt::Y5,
     "Y5",
     "select ? as zpbid, ? as ph, ? as sj, ? as sm, 0 as zpid",
     {QString(), QString(), QString(), QString()}},
    // The note of the registration of the next cheque stored in this transaction (empty for none).
    // On the file the registration is written with it; the server's add-cheque function reads it.
    {Stmt::Y6, "Y6", "select ? as sm", {QStringLiteral("zpls.sm")}},
    // The counts of a book from its leaves used (a number used again counts by its latest
    // cheque): how many, how many voided or lost, and the last.
    {Stmt::B9,
     "B9",
     "select count(*) as n, coalesce(sum(case when exists (select 1 from zpls where zpls.zpid = l.zpid"
     " and zpls.sj in ('作废', '遗失')) then 1 else 0 end), 0) as voided, max(case when l.kb = 0 then ph end) as last,"
     " coalesce(sum(case when ph <= (select max(ph) from zpyz where zpbid = ? and kb = 0) then 1 else 0 end), 0)"
     " as upto from (select ph, max(zpid) as zpid, min(kb) as kb from zpyz where zpbid = ? group by ph) l",
     {QString(), QString()}},
    // How many cheques and blank leaves the register holds under a number.
    {Stmt::B10, "B10", "select count(*) as n from zp where ph = ?", {QString()}},
    // A book just bought takes as its leaves the cheques of its numbers that are on no leaf yet
    // (registered before the register had accounts). The file's alone: on the server the add-book
    // function does it.
    {Stmt::B11,
     "B11",
     "insert into zpyz (zpid, zhid, zpbid, ph, kb) select zp.rowid, ?, ?, zp.ph, 0 from zp"
     " where length(zp.ph) = length(?) and zp.ph between ? and ? and zp.je is not null"
     " and not exists (select 1 from zpyz where zpyz.zpid = zp.rowid)",
     {QString(), QString(), QString(), QString(), QString()}},
    // The day-end: the cheques registered in a day (from its start to the next day's, both as
    // "YYYY-MM-DD"), by an operator or by all (empty), in number order, with their state, their
    // account and the reason of a void or a loss.
    {Stmt::D1,
     "D1",
     "select zp.rowid as zpid, zp.ph, zp.skr, zp.je, zp.yt, zp.hkfs, " CHEQUE_STATE_SQL " as zt,"
     " r.fssj, r.czy, coalesce(zpyz.zhid, 0) as zhid,"
     " coalesce((select v.sm from zpls v where v.zpid = zp.rowid and v.sj in ('作废', '遗失')"
     " order by v.rowid desc limit 1), '') as yy"
     " , coalesce(zpyz.zpbid, 0) as zpbid"
     " from zpls r join zp on zp.rowid = r.zpid left join zpyz on zpyz.zpid = zp.rowid"
     " where r.sj = '登记' and r.fssj >= ? and r.fssj < ? and (? = '' or r.czy = ?)"
     " order by coalesce(zpyz.zhid, 0), zp.ph, zp.rowid",
     {QString(), QString(), QString(), QString()}},
    // The blank leaves voided or lost in a day, by an operator or by all, with their account.
    {Stmt::D2,
     "D2",
     "select zpyz.zpid, zpyz.zhid, coalesce(zpyz.zpbid, 0) as zpbid, zpyz.ph, v.sj, v.sm, v.fssj, v.czy from zpyz"
     " join zpls v on v.zpid = zpyz.zpid"
     " where zpyz.kb = 1 and v.sj in ('作废', '遗失') and v.fssj >= ? and v.fssj < ? and (? = '' or v.czy = ?)"
     " order by zpyz.zhid, zpyz.ph",
     {QString(), QString(), QString(), QString()}},
    // What was done in a day to cheques registered before it (a void, a print again), by an
    // operator or by all, in the order it was done.
    {Stmt::D3,
     "D3",
     "select v.rowid as lsid, zp.ph, zp.skr, zp.je, r.fssj as djsj, v.sj, v.sm, v.fssj, v.czy from zpls v"
     " join zp on zp.rowid = v.zpid join zpls r on r.zpid = zp.rowid and r.sj = '登记'"
     " where v.sj <> '登记' and v.fssj >= ? and v.fssj < ? and r.fssj < ? and (? = '' or v.czy = ?)"
     " order by v.fssj, v.rowid",
     {QString(), QString(), QString(), QString(), QString()}},
    // A day closed: its day-end as it stood, added only. On the server the operator and time are
    // the server's.
    {Stmt::D4,
     "D4",
     "insert into rj (rq, fw, zs, ffzs, ffje, zfzs, kbzf, qh, sy, mx, lt, czy, fssj)"
     " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
     {QStringLiteral("rj.rq"), QStringLiteral("rj.fw"), QStringLiteral("rj.zs"), QStringLiteral("rj.ffzs"),
      QStringLiteral("rj.ffje"), QStringLiteral("rj.zfzs"), QStringLiteral("rj.kbzf"), QStringLiteral("rj.qh"),
      QStringLiteral("rj.sy"), QStringLiteral("rj.mx"), QStringLiteral("rj.lt"), QStringLiteral("rj.czy"),
      QStringLiteral("rj.fssj")}},
    // The closes of a day, of one operator or of every operator (empty), the latest first.
    {Stmt::D5,
     "D5",
     "select rowid as rjid, rq, fw, zs, ffzs, ffje, zfzs, kbzf, qh, sy, mx, lt, czy, fssj from rj"
     " where rq = ? and coalesce(fw, '') = ? order by rowid desc",
     {QString(), QString()}},
    // The row key of the close just added (the server's function returns it too).
    {Stmt::D6, "D6", "select last_insert_rowid() as rjid", {}},
    // The books not yet written in to their last leaf, oldest first, with their account (the
    // columns of B1): one index lookup a book, never a book's leaves (a register has thousands of
    // books used up).
    {Stmt::B12,
     "B12",
     "select zpb.rowid as zpbid, zpb.zhid, zh.mc, zpb.hkfs, zpb.qs, zpb.zz, zpb.gmrq, zpb.czy from zpb"
     " join zh on zh.rowid = zpb.zhid"
     " where coalesce((select max(ph) from zpyz where zpyz.zpbid = zpb.rowid and kb = 0), '') < zpb.zz"
     " order by zpb.rowid",
     {}},
    // The month totals paid from one month to another ("YYYY-MM", both included). The file keeps
    // them (yhz); the server sums the cheques of those months.
    {Stmt::M1, "M1", "select ny, zs, fen from yhz where ny >= ? and ny <= ? order by ny", {QString(), QString()}},
}};

static_assert(std::size_t(Stmt::M1) + 1 == 56, "one catalogue entry for each statement id, in order");

// The statements the shared server runs in a text of its own. No operator writes a cheque, an
// event or a payee directly there: the server's functions do (store/SharedRegister.cpp), with the
// same parameters as the local file's statements. Adding a cheque also counts its payee's use, so
// the count statement only reads it there. Two clerks may add the same new payee at the same
// moment: the second finds the first one's row and counts its use there (as the count statement
// would have), so the payee is there once with both uses. A voucher's new payee that another clerk
// added meanwhile gets the account and bank as typed, as a known one does.
const char* serverText(Stmt id)
{
    switch (id) {
    case Stmt::S7:
        return "select quillmate_add_payee(?)";
    case Stmt::S8:
        return "select cs from skr where skrmc = ?";
    case Stmt::S10:
        return "select quillmate_add_payee(?, ?, ?)";
    case Stmt::S11:
        return "select quillmate_set_payee_account(?, ?, ?)";
    case Stmt::Z1:
        return "select quillmate_add_cheque(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    case Stmt::E1:
        return "select quillmate_add_event(?, ?, ?, ?, ?)";
    case Stmt::Z7:
        return "select currval(pg_get_serial_sequence('zp', 'rowid')) as zpid";
    case Stmt::Z8:
        return "select pg_advisory_xact_lock(hashtextextended(?, 20261211)) is null as locked";
    case Stmt::B2:
        return "select quillmate_add_book(?, ?, ?, ?, ?, ?, ?)";
    case Stmt::B8:
        return "select quillmate_lock_book(?)";
    case Stmt::Y1:
        return "select quillmate_add_leaf(?, ?, ?, ?, ?)";
    case Stmt::Y5:
        return "select quillmate_void_leaf(?, ?, ?, ?) as zpid";
    case Stmt::Y6:
        return "select set_config('quillmate.registration_note', ?, true) is null as noted";
    case Stmt::D4:
        return "select quillmate_close_day(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    case Stmt::D6:
        return "select currval(pg_get_serial_sequence('rj', 'rowid')) as rjid";
    case Stmt::M1:
        return "select substr(rq, 1, 7) as ny, count(*) as zs,"
               " sum(case when replace(btrim(je), ',', '') ~ '^[0-9]{1,15}([.][0-9]{0,2})?$'"
               " then round(replace(btrim(je), ',', '')::numeric * 100)::bigint else 0 end) as fen"
               " from zp where rq >= ? and rq <= ? || '-31' and je is not null"
               " and " CHEQUE_STATE_SQL " in ('已打印', '已重打') group by substr(rq, 1, 7) order by ny";
    default:
        return nullptr;
    }
}
} // namespace

QString StatementText(Stmt id, Dialect dialect)
{
    if (dialect == Dialect::Server) {
        if (const char* text = serverText(id))
            return QString::fromUtf8(text);
    }
    return QString::fromUtf8(CatalogueStatement(id).sql);
}

const Statement& CatalogueStatement(Stmt id)
{
    return kCatalogue[static_cast<std::size_t>(id)];
}

QVariantList RegisterFilterValues(const QString& state, qint64 zhid)
{
    QVariantList values;
    if (state.isEmpty())
        values << QString() << QString() << QString();
    else if (state == QString::fromUtf8(kStatePrinted))
        values << state << state << QString::fromUtf8(kStateReprinted);
    else
        values << state << state << state;
    values << zhid << zhid;
    return values;
}

QString StatementName(Stmt id)
{
    return QString::fromLatin1(CatalogueStatement(id).name);
}

} // namespace Zt_typro
