#pragma once

#include "store/Catalogue.h"

#include <QSqlDatabase>
#include <QString>

class TD_M;

namespace Zt_typro
{

/// Restores the backup at source into the database of dm without asking: PrepareRestore and
/// CommitRestore in one, as the restore command does once the operator has said yes. Returns
/// the path of the copy of the replaced database. Throws AppError as they do.
QString RestoreDatabase(TD_M& dm, const QString& source);

/// Gives every link of the chain in db its hash again from the records as they are now, as one
/// who changed records outside the program and wants the chain to agree would (the file's
/// trigger that keeps links as made is dropped first). Fails the running test when it cannot.
void RecomputeChain(QSqlDatabase db, Dialect dialect);
/// The file's chain made anew: every link removed, one link for each row of the chained tables,
/// table by table in row-key order, and all of them hashed; what one who rewrote a file outside
/// the program and wanted its chain whole would do. Fails the running test when it cannot.
void ForgeChain(QSqlDatabase db);

} // namespace Zt_typro
