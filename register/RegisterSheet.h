#pragma once

#include "print/PagedReport.h"
#include "register/RegisterExport.h"
#include "store/RegisterChain.h"

#include <QList>
#include <QStringList>

namespace Zt_typro
{
/// The register on paper (支票登记簿): the rows of a search (as ReadRegisterRows gives them), in
/// number order, the voided cheques and the blank leaves voided or lost in line with the others;
/// then the first and last number, the count and amount of each state and the total paid (printed
/// and printed again) in figures and in capitals, and the register's chain head. what says which
/// search it is ("日期 2026-01-01 至 2026-12-31").
PagedReport RegisterSheet(const QList<QStringList>& rows, const QString& what, const ChainHead& head);

/// Totals by payee (按收款人汇总) of a search: one row per payee with the count and total of the
/// cheques paid and how many were voided, largest first as given, then the sum in figures and in
/// capitals and the chain head.
PagedReport PayeeTotalsSheet(const QList<PayeeTotal>& totals, const QString& what, const ChainHead& head);
} // namespace Zt_typro
