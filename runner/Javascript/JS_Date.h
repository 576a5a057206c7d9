// Date: UTC-only time values (milliseconds since 1970-01-01T00:00:00Z, or
// NaN), the constructor, now, UTC, parse and toISOString.
#pragma once

#include "Code/Code_Value.h"

class CInstance;
class CScriptObject;

// The prototype of Date objects (set while the environment is built).
extern CScriptObject* g_JSDatePrototype;
// The NaN the Date routines give (set to NaN while the environment is built).
extern double g_JSDateNaN;

// Time arithmetic with local time equal to UTC.
double JS_Date_MakeDay(double year, double month, double date);
double JS_Date_MakeTime(double hour, double minute, double second, double ms);
double JS_Date_MakeDate(double day, double time);
double JS_Date_TimeClip(double time);
// The fixed-width reading of parse (not clipped).
double JS_Date_Parse(const char* text);

#define JS_DATE_ROUTINE(name) void name(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args)

JS_DATE_ROUTINE(JS_Date_Construct);
JS_DATE_ROUTINE(JS_Date_Call);
JS_DATE_ROUTINE(JS_Date_now);
JS_DATE_ROUTINE(JS_Date_UTC);
JS_DATE_ROUTINE(JS_Date_parse);
JS_DATE_ROUTINE(JS_Date_toISOString);

#undef JS_DATE_ROUTINE
