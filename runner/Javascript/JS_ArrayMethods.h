// The methods of Array.prototype. The generic ones (join, pop, push, reverse,
// shift, slice, splice ...) work through "length" and index-named properties,
// so they also serve array-like objects; the store ones (sort, unshift,
// indexOf, the callback methods, reduce) work on the element store of an Array.
#pragma once

#include "Code/Code_Value.h"

class CInstance;

#define JS_ARRAY_METHOD(name) void name(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args)

JS_ARRAY_METHOD(JS_Array_toString);
JS_ARRAY_METHOD(JS_Array_toLocaleString);
JS_ARRAY_METHOD(JS_Array_concat);
JS_ARRAY_METHOD(JS_Array_join);
JS_ARRAY_METHOD(JS_Array_pop);
JS_ARRAY_METHOD(JS_Array_push);
JS_ARRAY_METHOD(JS_Array_reverse);
JS_ARRAY_METHOD(JS_Array_shift);
JS_ARRAY_METHOD(JS_Array_slice);
JS_ARRAY_METHOD(JS_Array_sort);
JS_ARRAY_METHOD(JS_Array_splice);
JS_ARRAY_METHOD(JS_Array_unshift);
JS_ARRAY_METHOD(JS_Array_indexOf);
JS_ARRAY_METHOD(JS_Array_lastIndexOf);
JS_ARRAY_METHOD(JS_Array_every);
JS_ARRAY_METHOD(JS_Array_some);
JS_ARRAY_METHOD(JS_Array_forEach);
JS_ARRAY_METHOD(JS_Array_map);
JS_ARRAY_METHOD(JS_Array_filter);
JS_ARRAY_METHOD(JS_Array_reduce);
JS_ARRAY_METHOD(JS_Array_reduceRight);

#undef JS_ARRAY_METHOD
