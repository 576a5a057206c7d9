// ds_grid containers (see Support_DsGrid.h).
#include "Support/Support_DsGrid.h"

// The grid built-ins are not registered yet: there is nothing to rebind.
void DsGrid_SelectAccessors(bool) {}
