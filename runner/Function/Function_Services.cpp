// Minimal bodies of the services of Function_Services.h and of the GIF
// built-ins, until their areas provide them.
#include "Function/Function_Services.h"

#include <cstdarg>
#include <cstdio>

#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Function/Function_Misc.h"

// ---- GIF recording: no recorder yet, every call fails ------------------------------------

void F_gif_add_surface(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
void F_gif_save(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
void F_gif_save_buffer(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
void F_gif_open(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
