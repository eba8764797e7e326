#include "tests/support/StoreHelpers.h"

#include "store/DataModule.h"
#include "store/RegisterChain.h"
#include "store/Restore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace Zt_typro
{

QString RestoreDatabase(TD_M& dm, const QString& source)
{
    const std::unique_ptr<PreparedRestore> prepared = PrepareRestore(dm.databasePath(), source);
    return CommitRestore(dm, *prepared);
}

void RecomputeChain(QSqlDatabase db, Dialect dialect)
{
    if (dialect == Dialect::File)
        QSqlQuery(db).exec(QStringLiteral("DROP TRIGGER IF EXISTS jyl_only_sealed"));
    QSqlQuery links(db);
    QVERIFY2(links.exec(QStringLiteral("SELECT xh, bb, lx, jl, ph, sm FROM jyl ORDER BY xh")),
             qPrintable(links.lastError().text()));
    QByteArray previous(32, '\0');
    QList<QPair<qint64, QString>> hashes;
    while (links.next()) {
        const QString kind = links.value(2).toString();
        QByteArray body;
        if (kind != QLatin1String("qs")) {
            QSqlQuery read(db);
            read.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(RecordBodySql(kind, dialect), kind));
            read.addBindValue(links.value(3));
            QVERIFY2(read.exec() && read.next(), qPrintable(read.lastError().text()));
            body = read.value(0).toByteArray();
        }
        const auto f = [](const QVariant& v) { return ChainField(v.isNull() ? QString() : v.toString()); };
        const QByteArray hash = Sha256(previous + f(links.value(0)) + f(links.value(1)) + f(links.value(2)) +
                                       f(links.value(3)) + f(links.value(4)) + f(links.value(5)) + body);
        hashes << qMakePair(links.value(0).toLongLong(), QString::fromLatin1(hash.toHex()));
        previous = hash;
    }
    links.finish();
    QSqlQuery write(db);
    for (const auto& [seq, hash] : hashes) {
        write.prepare(QStringLiteral("UPDATE jyl SET hx = ? WHERE xh = ?"));
        write.addBindValue(hash);
        write.addBindValue(seq);
        QVERIFY2(write.exec(), qPrintable(write.lastError().text()));
    }
}

void ForgeChain(QSqlDatabase db)
{
    QSqlQuery q(db);
    for (const QString& sql :
         {QStringLiteral("DROP TRIGGER IF EXISTS jyl_never_removed"),
          QStringLiteral("DROP TRIGGER IF EXISTS jyl_only_sealed"), QStringLiteral("DELETE FROM jyl")})
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    for (const QString& table : ChainedTables())
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO jyl (xh, bb, lx, jl) SELECT (SELECT coalesce(max(xh), 0) FROM jyl)"
                                       " + row_number() OVER (ORDER BY rowid), %1, '%2', rowid FROM %2")
                            .arg(kChainEncoding)
                            .arg(table)),
                 qPrintable(q.lastError().text()));
    RecomputeChain(db, Dialect::File);
}

} // namespace Zt_typro
