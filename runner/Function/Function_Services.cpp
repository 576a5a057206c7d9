// Minimal bodies of the services of Function_Services.h and of the GIF
// built-ins, until their areas provide them.
#include "Function/Function_Services.h"

#include <cstdarg>
#include <cstdio>

#include "Code/Code_Value.h"
#include "Devize/Devize_Header.h"
#include "Function/Function_Misc.h"

int32_t Surface_CountLive() { return 0; }

// ---- GIF recording: no recorder yet, every call fails ------------------------------------

void F_gif_add_surface(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
void F_gif_save(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
void F_gif_save_buffer(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }
void F_gif_open(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1.0); }

void F_http_post_string(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1); }
void F_http_get(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1); }
void F_http_get_file(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1); }
void F_http_request(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1); }
void F_http_get_request_crossorigin(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1); }
void F_http_set_request_crossorigin(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(-1); }
