// Placeholder bodies of the string built-ins until their own file lands; each
// leaves its result undefined.
#include "Function/Function_Math.h"

#include "Code/Code_Value.h"

// The body writes nothing to result and reads none of its arguments, so the caller sees whatever
// value result held before the call; argc is not checked, and calling with any number of arguments
// has no side effect.
void F_string(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_format(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_chr(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_ansi_char(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_ord(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_length(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_byte_length(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_pos(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_copy(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_char_at(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_ord_at(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_byte_at(SValue&, CInstance*, CInstance*, int, SValue*) {}
// No string is changed here: neither the argument values nor result are touched, so a script that
// uses the return value gets the caller's prior value.
void F_string_set_byte_at(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_delete(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_insert(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_lower(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_upper(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_repeat(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_letters(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_digits(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_lettersdigits(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_replace(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_replace_all(SValue&, CInstance*, CInstance*, int, SValue*) {}
void F_string_count(SValue&, CInstance*, CInstance*, int, SValue*) {}
// Like every routine above, this one returns straight away; self and other are ignored, so running
// it from any instance, or from none, behaves the same.
void F_string_hash_to_newline(SValue&, CInstance*, CInstance*, int, SValue*) {}
