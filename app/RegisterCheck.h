#pragma once

class QWidget;

namespace Zt_typro
{

/// The check at every sign-in, before the main window shows: a register changed or replaced
/// since this computer last used it is said loudly (which link, seen when), with the offer of the
/// full check's report and of taking the register as it now is. A register that cannot be read
/// here is left to the first use to report.
void CheckRegisterAtLogin(QWidget* owner);

/// 系统设置 → 校验登记簿: every link and record checked, with progress, and the report shown. A
/// register found whole has its head remembered.
void VerifyRegisterInteractive(QWidget* owner);

} // namespace Zt_typro
