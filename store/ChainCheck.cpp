#include "store/ChainCheck.h"

#include "common/Error.h"
#include "store/DataModule.h"
#include "store/PrivateFiles.h"
#include "store/RecordFiles.h"
#include "store/SharedStore.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

namespace Zt_typro
{
namespace
{
const QString kOrganisation = QStringLiteral("Bexholt");
const QString kChainApp = QStringLiteral("jyl");

QString group(const ChainPlace& place)
{
    return QString::fromLatin1(Sha256(place.id().toUtf8()).toHex().left(32));
}

// A view of the register that stays as it was while the check reads it page by page.
void beginReading(QSqlDatabase db, bool shared)
{
    QSqlQuery q(db);
    if (!q.exec(shared ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY") : QStringLiteral("BEGIN")))
        throw AppError(QStringLiteral("无法读取登记簿: %1").arg(ServerErrorText(q.lastError())));
}
} // namespace

QString ChainPlace::id() const
{
    if (shared)
        return QStringLiteral("server:") + connection.trimmed();
    const QFileInfo file(path);
    return QStringLiteral("file:") + (file.exists() ? file.canonicalFilePath() : file.absoluteFilePath());
}

ChainPlace ChainPlaceOf(TD_M& dm)
{
    ChainPlace place;
    place.shared = dm.isShared();
    if (place.shared) {
        place.connection = dm.sharedConnection();
        place.user = dm.sharedUser();
        place.password = dm.sharedPassword();
    } else {
        place.path = dm.databasePath();
    }
    return place;
}

ChainReport VerifyChainAt(const ChainPlace& place, const WorkProgress& progress)
{
    if (place.shared) {
        ServerConnection server(place.connection, place.user, place.password);
        beginReading(server.database(), true);
        ChainReport report = VerifyChain(server.database(), Dialect::Server, progress);
        QSqlQuery(server.database()).exec(QStringLiteral("ROLLBACK"));
        return report;
    }
    if (!QFileInfo(place.path).isFile())
        throw AppError(QStringLiteral("数据库文件 %1 不存在。").arg(NativePath(place.path)));
    ReadOnlyConnection connection(place.path);
    if (!connection.isOpen())
        throw AppError(QStringLiteral("无法打开数据库文件 %1: %2").arg(NativePath(place.path), connection.error()));
    beginReading(connection.database(), false);
    ChainReport report = VerifyChain(connection.database(), Dialect::File, progress);
    QSqlQuery(connection.database()).exec(QStringLiteral("ROLLBACK"));
    return report;
}

RememberedLink ReadRememberedLink(const ChainPlace& place)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kChainApp);
    settings.setFallbacksEnabled(false);
    settings.beginGroup(group(place));
    RememberedLink link;
    link.head.seq = settings.value(QStringLiteral("xh")).toLongLong();
    link.head.hash = settings.value(QStringLiteral("hx")).toString();
    link.seenAt = settings.value(QStringLiteral("sj")).toString();
    if (link.head.hash.size() != 64)
        link.head = {};
    return link;
}

void RememberLink(const ChainPlace& place, const ChainHead& head)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kChainApp);
    settings.setFallbacksEnabled(false);
    settings.beginGroup(group(place));
    settings.setValue(QStringLiteral("wz"), place.id());
    settings.setValue(QStringLiteral("xh"), QString::number(head.seq));
    settings.setValue(QStringLiteral("hx"), head.hash);
    settings.setValue(QStringLiteral("sj"),
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw AppError(QStringLiteral("无法记下登记簿的链头: 无法写入 %1。").arg(NativePath(settings.fileName())));
    RestrictToOwner(settings.fileName());
}

ChainReport CheckChainAtOpen(TD_M& dm, RememberedLink* remembered)
{
    dm.ensureConnected();
    const ChainPlace place = ChainPlaceOf(dm);
    const RememberedLink known = ReadRememberedLink(place);
    if (remembered)
        *remembered = known;
    // A register this computer never saw is checked whole, in one view of its own: on the server
    // other clerks go on printing meanwhile.
    const ChainReport report = known.isEmpty() ? VerifyChainAt(place)
                                               : VerifyChainSince(QSqlDatabase::database(dm.connectionName(), false),
                                                                  dm.dialect(), known.head);
    if (report.whole() && report.chained && !report.head.isEmpty())
        RememberLink(place, report.head);
    return report;
}

} // namespace Zt_typro
