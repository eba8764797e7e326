#include "cheque/ReprintOnNewLeaf.h"

#include "common/Error.h"
#include "common/Prompt.h"
#include "print/FormPrinting.h"
#include "print/Report.h"
#include "store/ChequeBooks.h"
#include "store/ChequeHistory.h"
#include "store/ChequeStore.h"
#include "store/DataModule.h"
#include "store/KeptPrints.h"

namespace Zt_typro
{
namespace
{
const char kSameLeafWhen[] = "（卡纸后没有打出字、这张支票还能用时）";

// Asked when only the same leaf can be taken: Yes for it, else nothing.
ReprintLeaf sameLeafOnly(QWidget* owner, const QString& why, const QString& number)
{
    return prompter().confirm(
               owner, QStringLiteral("提示"),
               why + QStringLiteral("\n是否重打在原来这张支票 %1 上%2？").arg(number, QString::fromUtf8(kSameLeafWhen)))
               ? ReprintLeaf::Same
               : ReprintLeaf::Cancel;
}
} // namespace

ReprintLeaf AskReprintLeaf(QWidget* owner, const RegisteredCheque& stored)
{
    const ChequeValues& old = stored.values;
    if (old.zpbid == 0)
        return ReprintLeaf::Same;
    // A new leaf voids the old cheque, which on the shared server is an administrator's.
    if (!D_M->rights().voiding)
        return sameLeafOnly(owner, QStringLiteral("打印到新的一张支票上要作废原支票 %1，需由管理员操作。").arg(old.ph),
                            old.ph);
    const ProposedLeaf next = NextBlankLeaf(*D_M, old.zhid, old.hkfs);
    if (next.number.isEmpty())
        return sameLeafOnly(
            owner, QStringLiteral("本账户的%1支票簿没有空白支票了，不能打印到新的一张支票上。").arg(old.hkfs), old.ph);
    switch (prompter().askYesNoCancel(
        owner, QStringLiteral("提示"),
        QStringLiteral("是否打印到新的一张支票上?\n"
                       "选“是”: 打印到下一张空白支票 %1 上，原支票 %2 作废（原因“重打到新支票 %1”）；\n"
                       "选“否”: 重打在原来这张支票 %2 上%3；\n"
                       "选“取消”: 不重打。")
            .arg(next.number, old.ph, QString::fromUtf8(kSameLeafWhen)))) {
    case YesNoCancel::Yes:
        return ReprintLeaf::New;
    case YesNoCancel::No:
        return ReprintLeaf::Same;
    case YesNoCancel::Cancel:
        break;
    }
    return ReprintLeaf::Cancel;
}

bool ReprintOnNewLeaf(QWidget* owner, qint64 zpid, const RegisteredCheque& stored, const Report& report,
                      const QString& printerName,
                      const std::function<void(const QString& number, const RecordedPrint& recorded)>& tell)
{
    const QString oldNumber = stored.values.ph;
    ChequeValues fresh = stored.values;
    const ProposedLeaf next = NextBlankLeaf(*D_M, fresh.zhid, fresh.hkfs);
    if (next.number.isEmpty())
        throw AppError(
            QStringLiteral("本账户的%1支票簿没有空白支票了，票号 %2 的支票没有重打。").arg(fresh.hkfs, oldNumber));
    fresh.ph = next.number;
    fresh.zpbid = next.zpbid;
    StoreOptions options;
    options.numberProposed = true; // a leaf another clerk took meanwhile is never taken again
    options.registrationNote = QStringLiteral("重打自支票 %1").arg(oldNumber);
    // The new cheque and the old one's void are stored together or not at all, the void after
    // the new cheque (whose number is only sure once it is stored): the register never shows the
    // payment voided without the cheque that replaces it, nor twice in force.
    qint64 newZpid = 0;
    D_M->transaction([&] {
        newZpid = StoreChequeOnLeaf(*D_M, fresh, options);
        AddChequeEvent(*D_M, zpid, ChequeEvent::Voided, QStringLiteral("重打到新支票 %1").arg(fresh.ph));
    });
    if (fresh.ph != next.number)
        prompter().inform(owner, QStringLiteral("提示"),
                          QStringLiteral("空白支票 %1 刚被另一个操作员用了，这张支票已登记为下一张空白支票 %2。\n"
                                         "请在打印机中放入票号 %2 的支票。")
                              .arg(next.number, fresh.ph));

    // From here on the new cheque is printed as a first print is: stored, then previewed, then
    // its print recorded.
    KeptPrint print = PrintToRecord(*D_M, newZpid, fresh, ChequeEvent::Printed, 0);
    const PreviewResult shown = PreviewAndPrint(
        report, owner, QStringLiteral("%1支票 %2 打印预览").arg(fresh.hkfs, fresh.ph), printerName, printerName);
    if (shown.printed) {
        print.note = shown.destination;
        tell(fresh.ph, RecordPrint(*D_M, print));
        return true;
    }
    // Not printed: the register says what is true of both leaves. The new cheque is registered
    // but not printed (未打印, printed later from the register like any cheque whose preview was
    // closed). The old one stays voided: the clerk took it out of use when choosing a new leaf,
    // and its payment lives on in the new cheque. A print that failed outright (an error out of
    // the preview) leaves the new cheque the same, without the 预览后未打印 event.
    AddChequeEvent(*D_M, newZpid, ChequeEvent::ClosedUnprinted);
    prompter().inform(
        owner, QStringLiteral("提示"),
        QStringLiteral("新支票 %1 还没有打印，已保留登记，记为未打印；以后可在票据查询中选中它按“重打”打印。\n"
                       "原支票 %2 已作废（重打到新支票 %1）。")
            .arg(fresh.ph, oldNumber));
    return false;
}

} // namespace Zt_typro
