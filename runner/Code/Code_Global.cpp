/*
 * Defines the global-instance pointer shared across the runner; it starts as null.
 */
#include "Code/Code_Global.h"

CInstance* g_pGlobal = nullptr;
