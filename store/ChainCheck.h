#pragma once

#include "common/LongWork.h"
#include "store/RegisterChain.h"

class TD_M;

namespace Zt_typro
{

/// Where a register is, for a check on a connection of its own (on any thread): the file at
/// path, or the shared register at connection, signed in as user.
struct ChainPlace
{
    bool shared = false;
    QString path;
    QString connection;
    QString user;
    QString password;

    /// What names the register among those this computer remembers a link of.
    QString id() const;
};

/// The register dm works on. Read on dm's thread.
ChainPlace ChainPlaceOf(TD_M& dm);

/// The full check of the register at place, on a connection of its own and one consistent view
/// of the register (what another clerk adds meanwhile waits for the next check). Throws AppError
/// when the register cannot be read.
ChainReport VerifyChainAt(const ChainPlace& place, const WorkProgress& progress = {});

/// The link of a register this computer last saw: remembered in the per-user settings
/// (application "jyl"), with the time it was seen.
struct RememberedLink
{
    ChainHead head;
    QString seenAt; // "yyyy-MM-dd HH:mm:ss"

    bool isEmpty() const { return head.isEmpty(); }
};
RememberedLink ReadRememberedLink(const ChainPlace& place);
/// Remembers head as seen now. Throws AppError when the settings cannot be written.
void RememberLink(const ChainPlace& place, const ChainHead& head);

/// The check at every open of the register dm works on: the link this computer remembers must
/// still be there, as it was, and the links added since are checked (a register this computer
/// never saw is checked whole). A register found whole has its head remembered. remembered gets
/// what was remembered before. Throws AppError when the register cannot be read.
ChainReport CheckChainAtOpen(TD_M& dm, RememberedLink* remembered = nullptr);

} // namespace Zt_typro
