// Calls from compiled code into the runtime's function table. Included by every
// compiled game routine: declarations only.
#pragma once

struct SValue;
class CInstance;

// Calls the function of a table index (as the compiled game's function list
// resolved it) with argc arguments. The arguments stay the caller's: the routine
// gets bitwise copies and releases nothing. The routine sees an undefined result;
// what the result held before is released after the routine returns, so the
// result may be one of the arguments (s = f(s)). A built-in index is the fast
// road; a script index (100000 + n) runs script n on copies of the arguments;
// an extension index (500000 + id) calls extension function id on bitwise
// copies, the result real 0 unless the function answers; any other index (an
// extension id no function has included) is a runtime error and the result
// stays undefined.
SValue& VM_CallBuiltin(CInstance* self, CInstance* other, SValue& result, int argc, int index, SValue** args);

// The arguments of the running script level (read by argument_count and
// argument[n]); a script call replaces them and restores them on return.
extern SValue* g_pCurrentArguments;
extern int g_CurrentArgumentCount;
