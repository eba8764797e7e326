#pragma once

namespace Zt_typro
{

/// The commands that set up and move into a shared register, run from a terminal without a
/// window:
///
/// - quillmate --init-shared "<connection>": run by the database's owner, sets up the shared
///   register there (roles, tables, rights, initial layouts); safe to run twice.
/// - quillmate --migrate-to "<connection>": copies the data folder's "pjzp.pdp" (see
///   ChooseDataFolder; "--data DIR" chooses it) into the empty shared register in one
///   transaction and says what it copied.
///
/// - quillmate --verify ["<connection>"]: checks the chain of the data folder's register
///   ("--data DIR" chooses it) or of the shared register at connection, every link and record,
///   and prints the report and the head; exit 0 when whole, 1 when not.
///
/// Returns -1 when the command line holds none (the program then starts as usual), else the
/// exit status: 0 when done, non-zero with a message on standard error on any failure.
int RunSharedCommand(int argc, char* argv[]);

} // namespace Zt_typro
