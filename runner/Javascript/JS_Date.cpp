// Date over UTC-only time values. The runtime has no local time zone: local
// time equals UTC, and the clock is read in whole seconds.
#include "Javascript/JS_Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "Code/Code_Function.h"
#include "Code/Code_ScriptObject.h"
#include "Javascript/JS_Convert.h"
#include "Javascript/JS_Error.h"
#include "Javascript/JS_Function.h"
#include "Javascript/JS_Object.h"

// Null until it is assigned; MakeDateObject builds each Date on it.
CScriptObject* g_JSDatePrototype = nullptr;
// The value TimeClip gives for a time out of range or not finite.
double g_JSDateNaN = NAN;

namespace {

constexpr double kMsPerDay = 86400000.0;
// The largest magnitude toISOString writes: beyond it the year leaves a
// 32-bit integer (new Date(x) keeps any number unclipped).
constexpr double kWritableTime = 8.64e18;

// Day within the year on which each month starts, for a common year; March is 59.
const int kFirstDayOfMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// a modulo b with a result from 0 up.
double Modulo(double a, double b) {
    // Example: Modulo(-1, 12) is 11, where fmod alone gives -1.
    const double r = std::fmod(a, b);
    return r < 0 ? r + b : r;
}

// Floors so that times before 1970 fall on the day before: t = -1 is day -1.
double Day(double t) { return std::floor(t / kMsPerDay); }

// Days from 1970-01-01 to January 1 of y, counting the Gregorian leap days. Example: 1973 gives
// 1095 + floor(4/4) = 1096, because 1972 is leap.
double DayFromYear(double y) {
    return 365.0 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) +
           std::floor((y - 1601) / 400);
}

double TimeFromYear(double y) { return kMsPerDay * DayFromYear(y); }

// Uses Modulo, so years below zero are classed correctly.
bool IsLeapYear(double y) { return (Modulo(y, 4) == 0 && Modulo(y, 100) != 0) || Modulo(y, 400) == 0; }

double YearFromTime(double t) {
    // Starts from an estimate based on the mean Gregorian year; the two loops then settle on the y
    // with TimeFromYear(y) <= t < TimeFromYear(y + 1).
    double y = std::floor(t / (kMsPerDay * 365.2425)) + 1970;
    while (TimeFromYear(y) > t) y -= 1;
    while (TimeFromYear(y + 1) <= t) y += 1;
    return y;
}

// From March on, leap years shift the first day by one.
double FirstDay(int month, bool leap) { return kFirstDayOfMonth[month] + (leap && month >= 2 ? 1 : 0); }

// Month 0..11 and date 1..31 of a time value.
void MonthAndDate(double t, int* month, int* date) {
    const double year = YearFromTime(t);
    const bool leap = IsLeapYear(year);
    const double dayInYear = Day(t) - DayFromYear(year);
    // Steps back to the last month that starts on or before the day. Example: 1972-03-01 is day 60
    // of a leap year, FirstDay(2) is 60, so the month is 2 and the date is 1.
    int m = 11;
    while (m > 0 && dayInYear < FirstDay(m, leap)) --m;
    *month = m;
    *date = static_cast<int>(dayInYear - FirstDay(m, leap)) + 1;
}

double Now() { return static_cast<double>(time(nullptr)) * 1000.0; }

// A year from 0 to 99 means 1900 to 1999.
double FullYear(double y) {
    // Truncation is only used for the range test, so 99.5 becomes 1999 while 1999.5 stays as
    // given.
    if (std::isnan(y)) return y;
    const double whole = std::trunc(y);
    return whole >= 0 && whole <= 99 ? 1900 + whole : y;
}

// TimeClip(MakeDate(MakeDay(...), MakeTime(...))) of up to seven parts.
double TimeFromParts(const double parts[7]) {
    return JS_Date_TimeClip(JS_Date_MakeDate(JS_Date_MakeDay(FullYear(parts[0]), parts[1], parts[2]),
                                             JS_Date_MakeTime(parts[3], parts[4], parts[5], parts[6])));
}

void ReadParts(int argc, SValue* args, double parts[7]) {
    const int n = argc < 7 ? argc : 7;
    // Arguments past the seventh are ignored; absent ones keep the caller's defaults.
    for (int i = 0; i < n; ++i) parts[i] = KLGR(args, i);
}

void MakeDateObject(SValue& result, double time) {
    SValue made;
    made.InitNewObject();
    JS_SetupObject(made.pObj, g_JSDatePrototype, "Date");
    // The time is stored as given; a one-argument number is not clipped.
    made.pObj->AddRealProperty("[[PrimitiveValue]]", time, 0);
    result = made;
}

// n decimal digits at p, or -1 (never reads past a non-digit, so never past the end).
int Digits(const char* p, int n) {
    // Example: "2024-" with n = 4 gives 2024, and "20a4" gives -1.
    int value = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

}  // namespace

double JS_Date_MakeDay(double year, double month, double date) {
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date)) return NAN;
    const double m = std::floor(month);
    // Months outside 0..11 carry into the year. Example: month 13 of 2000 gives year 2001, month 1
    // (February); month -1 gives month 11 of the year before. Date 0 lands on the last day of the
    // previous month.
    const double ym = std::floor(year) + std::floor(m / 12);
    const int mn = static_cast<int>(Modulo(m, 12));
    return DayFromYear(ym) + FirstDay(mn, IsLeapYear(ym)) + std::floor(date) - 1;
}

double JS_Date_MakeTime(double hour, double minute, double second, double ms) {
    if (!std::isfinite(hour) || !std::isfinite(minute) || !std::isfinite(second) || !std::isfinite(ms)) return NAN;
    // Parts are floored but not limited in range, so 25 hours moves into the next day.
    return std::floor(hour) * 3600000.0 + std::floor(minute) * 60000.0 + std::floor(second) * 1000.0 + std::floor(ms);
}

double JS_Date_MakeDate(double day, double time) {
    if (!std::isfinite(day) || !std::isfinite(time)) return NAN;
    return day * kMsPerDay + time;
}

double JS_Date_TimeClip(double time) {
    // The limit is ±8.64e15 ms; inside it, times are floored to whole milliseconds.
    if (!std::isfinite(time) || std::fabs(time) > 8.64e15) return g_JSDateNaN;
    return std::floor(time);
}

double JS_Date_Parse(const char* text) {
    // Reads only YYYY[-MM[-DD]][THH[:mm[:ss[.sss]]]][±hh[:mm]], stops at the first piece that does
    // not match and ignores what follows. Nothing is clipped, and a month such as 13 carries into
    // the next year through MakeDay.
    const char* p = text ? text : "";
    const int year = Digits(p, 4);
    if (year < 0) return 0.0;  // read as 1970-01-01
    p += 4;
    int month = 1, day = 1;
    if (p[0] == '-' && Digits(p + 1, 2) >= 0) {
        month = Digits(p + 1, 2);
        p += 3;
        if (p[0] == '-' && Digits(p + 1, 2) >= 0) {
            day = Digits(p + 1, 2);
            p += 3;
        }
    }
    int parts[4] = {0, 0, 0, 0};  // hours, minutes, seconds, milliseconds
    static const char kLead[4] = {'T', ':', ':', '.'};
    static const int kWidth[4] = {2, 2, 2, 3};
    int read = 0;
    // Each time part needs its lead character and its full width, so "T10" sets only hours and
    // "T1" sets nothing.
    while (read < 4 && p[0] == kLead[read] && Digits(p + 1, kWidth[read]) >= 0) {
        parts[read] = Digits(p + 1, kWidth[read]);
        p += 1 + kWidth[read];
        ++read;
    }
    double time = JS_Date_MakeDate(JS_Date_MakeDay(year, month - 1, day),
                                   JS_Date_MakeTime(parts[0], parts[1], parts[2], parts[3]));
    // An offset only after the milliseconds.
    if (read == 4 && (p[0] == '+' || p[0] == '-') && Digits(p + 1, 2) >= 0) {
        const int hours = Digits(p + 1, 2);
        const int minutes = p[3] == ':' && Digits(p + 4, 2) >= 0 ? Digits(p + 4, 2) : 0;
        const double offset = (hours * 60.0 + minutes) * 60000.0;
        // An offset east of UTC is taken off: "+01:00" after midnight gives 23:00 of the day
        // before in UTC.
        time += p[0] == '+' ? -offset : offset;
    }
    return time;
}

void JS_Date_Construct(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    double time;
    if (argc == 0) {
        time = Now();
    } else if (argc == 1) {
        // A string is parsed; any other argument is read through KLGR as a time value and is not
        // clipped.
        time = args[0].Kind() == VALUE_STRING ? JS_Date_Parse(JS_TextOf(args[0])) : KLGR(args, 0);
    } else {
        double parts[7] = {0, 0, 1, 0, 0, 0, 0};
        ReadParts(argc, args, parts);
        // If reading the arguments left an exception pending, the object is still built, with time
        // 0.
        time = g_JSException.pending ? 0.0 : TimeFromParts(parts);
    }
    MakeDateObject(result, time);
}

// Builds the Date as the constructor does, then answers its string form; a Date with no hint tries
// toString first.
void JS_Date_Call(SValue& result, CInstance* self, CInstance* other, int argc, SValue* args) {
    SValue date;
    JS_Date_Construct(date, self, other, argc, args);
    SValue text = SValue::Unset();
    const int status = F_JS_ToString(&text, date);
    if (status == JS_EXCEPTION) return;
    if (status != JS_DONE) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    result = text;
}

void JS_Date_now(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(Now()); }

void JS_Date_UTC(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    double parts[7] = {0, 0, 1, 0, 0, 0, 0};
    ReadParts(argc, args, parts);
    // The same defaults as the constructor, so no arguments give year 0, which FullYear maps to
    // 1900-01-01.
    result.SetReal(TimeFromParts(parts));
}

void JS_Date_parse(SValue& result, CInstance*, CInstance*, int argc, SValue* args) {
    result.SetReal(JS_Date_Parse(argc > 0 ? KLGS(args, 0) : ""));
}

void JS_Date_toISOString(SValue& result, CInstance* self, CInstance*, int, SValue*) {
    SValue primitive = SValue::Unset();
    // Reads the own [[PrimitiveValue]] through the hook; a this that is not an object, or has no
    // such property, ends as NaN.
    if (CScriptObject* object = JS_Self(self)) JS_GetOwnPropertyViaHook(object, &primitive, "[[PrimitiveValue]]");
    const double t = primitive.Kind() == VALUE_UNSET ? NAN : JS_NumberOf(primitive);
    // No date to write: no time value, NaN, or beyond every writable year.
    if (!std::isfinite(t) || std::fabs(t) > kWritableTime) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    int month = 0, date = 1;
    MonthAndDate(t, &month, &date);
    // Hours, minutes and seconds come from floored divisions taken modulo their range, since each
    // day is a whole number of each. Example: t = -1 gives 1969-12-31T23:59:59.999Z. Years beyond
    // four digits print wider, and years below zero print with a minus sign.
    char text[64];
    snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<int>(YearFromTime(t)), month + 1,
             date, static_cast<int>(Modulo(std::floor(t / 3600000.0), 24)),
             static_cast<int>(Modulo(std::floor(t / 60000.0), 60)), static_cast<int>(Modulo(std::floor(t / 1000.0), 60)),
             static_cast<int>(Modulo(t, 1000)));
    result.SetString(text);
}
