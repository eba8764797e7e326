#pragma once

#include "print/PagedReport.h"
#include "store/DayEnd.h"

namespace Zt_typro
{
/// The day-end sheet (支票日结单) of a day: per account the day's cheques in number order with
/// their state, the blank leaves voided or lost with their reasons, each book's numbers skipped
/// and blank leaves left; what the day did to cheques of earlier days; the counts by state and
/// the total paid in figures and in capitals; the register's chain head; the signature line
/// (出纳 / 复核). organisation heads it when not empty.
PagedReport DayEndSheet(const DayEnd& day, const QString& organisation = {});

/// The total paid in capitals (人民币大写), or a note when the amount is too large for them.
QString PaidCapitals(qint64 fen);
} // namespace Zt_typro
