// The string built-ins of scripts. Texts are UTF-8; positions are 1-based and
// count code points, except in the byte built-ins, which count bytes.
#pragma once

// Forward declarations are enough, because every declaration below uses these types only through
// references or pointers.
struct SValue;
class CInstance;

// The value's text as string() gives it, in a new tracked block (Code_Free).
char* String_FromValue(const SValue& value);

// Every routine in Function_String.cpp reads fixed indices of args and never checks argc. The
// caller must therefore supply at least as many arguments as a routine reads.
void F_string(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// A string argument passes through unchanged; otherwise the arguments are the value, the
// integer-part width and the decimals.
void F_string_format(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_chr(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_ansi_char(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_ord(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_length(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_byte_length(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// string_pos, string_count and string_insert take the substring first and the text second.
// string_copy, string_delete and the replace built-ins take the text first.
void F_string_pos(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_copy(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_char_at(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_ord_at(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
// string_byte_at clamps its position into the text, while string_set_byte_at reports a position
// outside the text and writes nothing.
void F_string_byte_at(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_set_byte_at(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_delete(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_insert(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_lower(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_upper(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_repeat(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_letters(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_digits(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_lettersdigits(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_replace(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_replace_all(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_count(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
void F_string_hash_to_newline(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args);
