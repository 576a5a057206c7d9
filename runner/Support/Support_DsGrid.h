// ds_grid: two-dimensional tables of values addressed by pool id.
#pragma once

// Binds ds_grid_set / ds_grid_get to the validating routines when validate is
// set, else to the non-validating ones.
void DsGrid_SelectAccessors(bool validate);
