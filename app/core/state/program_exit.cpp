/*
 * Relays an exit request; with nothing installed, ExitProgram simply returns to its caller.
 */
#include "core/state/program_exit.h"

namespace norvi {
namespace {

ProgramExit* installed = nullptr;

}  // namespace

void setProgramExit(ProgramExit* exit) { installed = exit; }

void ExitProgram() {
    if (installed) installed->exitProgram();
}

}  // namespace norvi
