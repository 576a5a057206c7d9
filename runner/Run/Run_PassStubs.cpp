// Do-nothing bodies of the passes and services the frame calls whose owners
// are not part of this build yet. Each owner's own definition replaces its
// line here.
#include "Run/Run_Passes.h"

#include "Devize/Devize_Services.h"
#include "Variable/Variable_Services.h"

// ---- event passes of the instance model -------------------------------------------------



