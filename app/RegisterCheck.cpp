#include "app/RegisterCheck.h"

#include "common/Error.h"
#include "common/LongWork.h"
#include "common/Prompt.h"
#include "store/ChainCheck.h"
#include "store/DataModule.h"

#include <QLoggingCategory>
#include <QSqlDatabase>

namespace Zt_typro
{
namespace
{
const QString kCaption = QStringLiteral("校验登记簿");

ChainReport fullCheck(QWidget* owner, const ChainPlace& place)
{
    ChainReport report;
    RunLongWork(owner, kCaption, QStringLiteral("正在校验登记簿的每一条记录 …"), true,
                [&](const WorkProgress& progress) { report = VerifyChainAt(place, progress); });
    return report;
}

void warnOfChange(QWidget* owner, TD_M& dm, const RememberedLink& before, const ChainReport& report)
{
    const ChainPlace place = ChainPlaceOf(dm);
    QString text = QStringLiteral("警告: 登记簿在本机上次使用之后被改动或替换了！\n\n");
    if (!before.isEmpty())
        text += QStringLiteral("本机上次见到的链接: %1 (于 %2)。\n").arg(before.head.shortText(), before.seenAt);
    text += report.problem->text() +
            QStringLiteral("\n\n现在的链头: %1\n请立即告知主管或审计人员。").arg(report.head.shortText());
    prompter().error(owner, kCaption, text);
    if (prompter().confirm(owner, kCaption, QStringLiteral("是否现在查看登记簿的完整校验报告？"))) {
        const ChainReport full = fullCheck(owner, place);
        if (full.whole())
            prompter().inform(owner, kCaption, full.text());
        else
            prompter().error(owner, kCaption, full.text());
    }
    if (prompter().confirmDefaultNo(
            owner, kCaption,
            QStringLiteral("是否从此以现在的登记簿为准？\n选“是”，本机记下现在的链头 (%1)，以后只从这里校验；"
                           "选“否”，下次登录时还会提醒。")
                .arg(report.head.shortText()),
            QString()))
        RememberLink(place, report.head);
}
} // namespace

void CheckRegisterAtLogin(QWidget* owner)
{
    TD_M& dm = RequireDataModule();
    RememberedLink before;
    ChainReport report;
    try {
        report = CheckChainAtOpen(dm, &before);
    } catch (const AppError& e) {
        qWarning("register chain not checked at sign-in: %s", e.what());
        return;
    }
    if (!report.chained || report.whole())
        return;
    // What follows is said and asked; a failure in it (the report's own reading) is said too, and
    // the sign-in goes on.
    try {
        warnOfChange(owner, dm, before, report);
    } catch (const AppError& e) {
        prompter().error(owner, kCaption, e.message());
    }
}

void VerifyRegisterInteractive(QWidget* owner)
{
    TD_M& dm = RequireDataModule();
    dm.ensureConnected();
    const ChainPlace place = ChainPlaceOf(dm);
    const ChainReport report = fullCheck(owner, place);
    if (!report.whole()) {
        prompter().error(owner, kCaption, report.text());
        return;
    }
    // A register checked whole is the one this computer knows from now on, unless it is another
    // than the one it remembered: that is said at the next sign-in.
    const RememberedLink known = ReadRememberedLink(place);
    QString text = report.text();
    if (report.chained && !report.head.isEmpty()) {
        const auto problem = known.isEmpty()
                                 ? std::nullopt
                                 : KnownLinkProblem(QSqlDatabase::database(dm.connectionName(), false), known.head);
        if (!problem)
            RememberLink(place, report.head);
        else
            text += QStringLiteral("\n\n但本机上次见到的链接 (%1，于 %2) 与现在的登记簿不符:\n%3")
                        .arg(known.head.shortText(), known.seenAt, problem->text());
    }
    prompter().inform(owner, kCaption, text);
}

} // namespace Zt_typro
