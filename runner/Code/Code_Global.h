/*
 * Declares the global-instance pointer defined in Code_Global.cpp, so other files can share it.
 */
#pragma once

class CInstance;
extern CInstance* g_pGlobal;
