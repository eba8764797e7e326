#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

namespace Zt_typro
{

class Report;
struct RecordedPrint;
struct RegisteredCheque;

/// Where a cheque of the register is printed again.
enum class ReprintLeaf
{
    Same,   // on its own leaf: the paper jammed before anything was printed on it
    New,    // on the next blank leaf of its account and type; the old cheque is voided
    Cancel, // not at all
};

/// Asks where the cheque stored is printed again. A cheque on no book goes on its own leaf
/// unasked. For one on a leaf of a book the question is "是否打印到新的一张支票上?" (是: the
/// next blank leaf, named, the old cheque voided; 否: the same leaf; 取消). An operator who may
/// not void (a cashier on the shared server), or an account with no blank leaf of the type
/// left, is told why only the same leaf can be taken and asked about that (Yes or nothing).
ReprintLeaf AskReprintLeaf(QWidget* owner, const RegisteredCheque& stored);

/// Prints the payment of the cheque stored at zpid on the next blank leaf of its account and
/// type: the new cheque is stored on that leaf (registered "重打自支票 <old number>"; a leaf
/// another clerk took meanwhile is passed over, and the clerk told the number) and the old one
/// voided ("重打到新支票 <new number>"), in one transaction; then report (filled with the
/// payment's texts) is shown in the preview on printerName as a first print is. Printed, the
/// print is recorded (RecordPrint) and tell says what became of the record. Closed without
/// printing, the new cheque is kept as not printed (预览后未打印) and the clerk told so; the old
/// one stays voided. True when it was printed. Throws AppError when nothing could be stored
/// (then nothing is).
bool ReprintOnNewLeaf(QWidget* owner, qint64 zpid, const RegisteredCheque& stored, const Report& report,
                      const QString& printerName,
                      const std::function<void(const QString& number, const RecordedPrint& recorded)>& tell);

} // namespace Zt_typro
