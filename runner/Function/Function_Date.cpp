// The date built-ins: the clock, building and validating dates, stepping them
// by calendar units (always in UTC), taking them apart, spans, comparisons and
// texts in the environment's locale.
#include "Function/Function_Date.h"

#include <clocale>
#include <cmath>
#include <cstring>
#include <locale.h>

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"

// Now() reads this on every call; zero falls through to time(nullptr).
time_t Date_FixedTime = 0;

namespace {

// Read by BreakDownDate, CreateFrom, date_is_today and Date_CurrentTm. The increment built-ins
// ignore it and always work in UTC. date_set_timezone and Date_SetLocalTime write it.
bool s_localTime = true;

// Multiplying a second count by this turns it into days; Date_FromSeconds uses it in one fused
// multiply-add.
constexpr double kDaysPerSecond = 1.1574074074074073e-05;  // 1 / 86400
constexpr double kUnixEpochDate = 25569.0;                 // 1970-01-01 00:00:00
// The epoch date plus half a second in days (0.5 / 86400 ≈ 5.787e-6), so a later floor lands
// inside the intended second despite rounding. For t = 1: (25569.0000173611 - 25569) * 86400 =
// 1.5, and the floor gives 1.
constexpr double kUnixEpochDateAndHalfSecond = 25569.00000578704;
// The largest second count a double holds below 2^63.
constexpr double kMaxSeconds = 9223372036854774784.0;

// The single clock source for every "now" in this file, so fixing Date_FixedTime freezes all of
// them together.
int64_t Now() { return Date_FixedTime ? int64_t(Date_FixedTime) : int64_t(time(nullptr)); }

// Fails when the seconds do not survive the narrowing to time_t, or when the library cannot
// represent the year. The output is zeroed first, so no caller sees fields left over from an
// earlier value.
bool BreakDown(int64_t seconds, bool local, tm* out) {
    const time_t t = time_t(seconds);
    if (int64_t(t) != seconds) return false;
    *out = tm{};
    return (local ? localtime_r(&t, out) : gmtime_r(&t, out)) != nullptr;
}

// The date taken apart by the time-zone setting; false when the library cannot.
bool BreakDownDate(double date, tm* out) {
    // Fails for NaN, infinite or out-of-range dates, and for times the library cannot take apart.
    int64_t seconds = 0;
    return Date_ToSeconds(date, &seconds) && BreakDown(seconds, s_localTime, out);
}

// mktime and timegm normalise out-of-range fields, which date_create_time and the increments rely
// on. Either one returns -1 when it fails.
int64_t Compose(tm* fields, bool local) {
    return int64_t(local ? mktime(fields) : timegm(fields));
}

// Gregorian rule: 2024 and 2000 are leap years, but 1900 is not.
bool IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

// The month is 0-based. The result is 0 outside 0..11, so ValidDate rejects such a month through
// its day check as well.
int32_t MonthLength(int64_t year, int32_t month0) {
    static const int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month0 < 0 || month0 > 11) return 0;
    return (month0 == 1 && IsLeapYear(year)) ? 29 : kLengths[month0];
}

// Days from the year's start to the date's day, counted from 1 (1 January is 1).
int64_t DayOfYear(const tm& t) {
    // tm_yday would be 0-based; summing the months gives a 1-based day. For 1 March 2024: 31 + 29
    // + 1 = 61.
    const int64_t year = int64_t(t.tm_year) + 1900;
    int64_t days = 0;
    for (int32_t m = 0; m < t.tm_mon && m < 12; ++m) days += MonthLength(year, m);
    return days + t.tm_mday;
}

// ---- building ----------------------------------------------------------------------------

void CreateFrom(SValue& result, tm fields) {
    // -1 lets mktime decide whether daylight saving applies at that date.
    fields.tm_isdst = -1;
    const int64_t seconds = Compose(&fields, s_localTime);
    // -1 is the library's failure value. The error is raised, and the result is still set from -1
    // seconds.
    if (seconds == -1) {
        VM_Error("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        result.SetReal(Date_FromSeconds(-1));
        return;
    }
    result.SetReal(Date_FromSeconds(seconds));
}

// date_current_date and date_current_time are registered to this same routine, so they also return
// the full date and time.
void F_date_current_datetime(SValue& result, CInstance*, CInstance*, int, SValue*) {
    result.SetReal(Date_FromSeconds(Now()));
}

void F_date_create_datetime(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    tm fields{};
    const int32_t year = KLGI32(args, 0);
    // Years before 1900 count as 1900.
    fields.tm_year = year < 1900 ? 0 : year - 1900;
    // The month is made 0-based in unsigned arithmetic, so even INT32_MIN cannot overflow. Month 0
    // becomes -1, which mktime normalises to December of the year before.
    fields.tm_mon = int32_t(uint32_t(KLGI32(args, 1)) - 1u);
    fields.tm_mday = KLGI32(args, 2);
    fields.tm_hour = KLGI32(args, 3);
    fields.tm_min = KLGI32(args, 4);
    fields.tm_sec = KLGI32(args, 5);
    CreateFrom(result, fields);
}

void F_date_create_date(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    tm fields{};
    // Unlike date_create_datetime, there is no clamp here: 2024 gives 124, and a year below 1900
    // gives a negative tm_year.
    fields.tm_year = int32_t(uint32_t(KLGI32(args, 0)) - 1900u);
    fields.tm_mon = int32_t(uint32_t(KLGI32(args, 1)) - 1u);
    fields.tm_mday = KLGI32(args, 2);
    CreateFrom(result, fields);
}

void F_date_create_time(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Year 1900, month 0, day 0: the library normalises it to 1899-12-31.
    tm fields{};
    fields.tm_hour = KLGI32(args, 0);
    fields.tm_min = KLGI32(args, 1);
    fields.tm_sec = KLGI32(args, 2);
    CreateFrom(result, fields);
}

// ---- validation --------------------------------------------------------------------------

bool ValidDate(int32_t year, int32_t month, int32_t day) {
    // Years before 1970 are always invalid. For 2023-02-29, the day 29 exceeds MonthLength(2023,
    // 1) = 28.
    if (year < 1970 || month < 1 || month > 12) return false;
    return day >= 1 && day <= MonthLength(year, month - 1);
}

bool ValidTime(int32_t hour, int32_t minute, int32_t second) {
    // Second 60 (a leap second) is rejected.
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

void F_date_valid_datetime(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Both parts are always evaluated; the result is 1 only when both are valid.
    const bool date = ValidDate(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2));
    const bool time = ValidTime(KLGI32(args, 3), KLGI32(args, 4), KLGI32(args, 5));
    result.SetReal(date && time ? 1.0 : 0.0);
}

void F_date_valid_date(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(ValidDate(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2)) ? 1.0 : 0.0);
}

void F_date_valid_time(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(ValidTime(KLGI32(args, 0), KLGI32(args, 1), KLGI32(args, 2)) ? 1.0 : 0.0);
}

// ---- increments (UTC whatever the setting) -----------------------------------------------

enum class EUnit { Year, Month, Week, Day, Hour, Minute, Second };

template <EUnit U>
void Increment(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // The amount is read as a 32-bit integer, so any fraction is dropped before it is widened.
    const double date = KLGR(args, 0);
    const int64_t amount = KLGI32(args, 1);
    // Taken apart in UTC whatever the setting.
    int64_t seconds = 0;
    tm t{};
    // -1 marks any date that cannot be converted or taken apart.
    if (!Date_ToSeconds(date, &seconds) || !BreakDown(seconds, false, &t)) {
        result.SetReal(-1.0);
        return;
    }
    int* field = nullptr;
    int64_t add = amount;
    switch (U) {
        case EUnit::Year: field = &t.tm_year; break;
        case EUnit::Month: field = &t.tm_mon; break;
        // A week is stepped as seven days on the day of the month.
        case EUnit::Week: field = &t.tm_mday; add = amount * 7; break;
        case EUnit::Day: field = &t.tm_mday; break;
        case EUnit::Hour: field = &t.tm_hour; break;
        case EUnit::Minute: field = &t.tm_min; break;
        case EUnit::Second: field = &t.tm_sec; break;
    }
    // The sum is taken in 64 bits so that an overflow of the int field is caught before it is
    // stored.
    const int64_t sum = int64_t(*field) + add;
    if (sum < INT32_MIN || sum > INT32_MAX) {
        result.SetReal(-1.0);
        return;
    }
    *field = int32_t(sum);
    // timegm normalises the overflowed field. For example, 31 Jan 2023 plus one month gives 31
    // Feb, which becomes 3 Mar 2023.
    result.SetReal(Date_FromSeconds(Compose(&t, false)));
}

// ---- fields ------------------------------------------------------------------------------

template <int tm::*F, int Offset>
void GetField(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    tm t{};
    // Offset converts the library's numbering to the script's: the year gets +1900 and the month
    // +1. The weekday keeps 0 for Sunday. Failure gives -1.
    result.SetReal(BreakDownDate(KLGR(args, 0), &t) ? double(t.*F + Offset) : -1.0);
}

// The second of the year, counted from day 1; false when the date cannot be
// taken apart.
bool SecondOfYear(double date, int64_t* days, int64_t* second) {
    tm t{};
    if (!BreakDownDate(date, &t)) return false;
    // A negative year reports zero days and seconds rather than a count.
    if (int64_t(t.tm_year) + 1900 < 0) {
        *days = *second = 0;
        return true;
    }
    *days = DayOfYear(t);
    *second = *days * 86400 + int64_t(t.tm_hour) * 3600 + int64_t(t.tm_min) * 60 + t.tm_sec;
    return true;
}

void F_date_get_week(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    int64_t days = 0, second = 0;
    if (!SecondOfYear(KLGR(args, 0), &days, &second)) {
        result.SetReal(-1.0);
        return;
    }
    // floor(days / 7): days 1 to 6 give week 0, and day 7 gives week 1.
    result.SetReal(std::floor(double(days) * 0.14285714285714285));
}

template <int64_t Divisor>
void YearPosition(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    int64_t days = 0, second = 0;
    // Integer division by the unit. On failure the result is 0, not the -1 that date_get_week
    // gives.
    result.SetReal(SecondOfYear(KLGR(args, 0), &days, &second) ? double(second / Divisor) : 0.0);
}

// ---- spans and comparisons ---------------------------------------------------------------

template <int Kind>
void Span(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Every span is the absolute difference in days, scaled. For example, a = 1.5 and b = 1.0 give
    // 0.5 days, which is 12 hours.
    const double a = KLGR(args, 0), b = KLGR(args, 1);
    const double d = std::fabs(a - b);
    switch (Kind) {
        case 0: result.SetReal(d * 0.0027378507871321013); break;  // years of 365.25 days
        case 1: result.SetReal(d * 0.03285420944558522); break;    // twelfths of such a year
        // One seventh: a span in weeks.
        case 2: result.SetReal(d * 0.14285714285714285); break;
        // Days are the difference itself.
        case 3: result.SetReal(a > b ? a - b : b - a); break;
        case 4: result.SetReal(d * 24.0); break;
        case 5: result.SetReal(d * 1440.0); break;
        default: result.SetReal(d * 86400.0); break;
    }
}

// A NaN on either side compares neither greater nor less, so the result is 0.
double Order(double a, double b) { return a > b ? 1.0 : (a < b ? -1.0 : 0.0); }

// modf keeps the sign, so a date of -1.25 has time -0.25.
double TimeOf(double date) {
    double whole = 0.0;
    return std::modf(date, &whole);
}

void F_date_compare_datetime(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(Order(KLGR(args, 0), KLGR(args, 1)));
}

void F_date_compare_date(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // Only the whole-day parts, as Real_TruncToInt32 gives them, are compared.
    const double a = Real_TruncToInt32(KLGR(args, 0)), b = Real_TruncToInt32(KLGR(args, 1));
    result.SetReal(Order(a, b));
}

void F_date_compare_time(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(Order(TimeOf(KLGR(args, 0)), TimeOf(KLGR(args, 1))));
}

void F_date_date_of(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    result.SetReal(Real_TruncToInt32(KLGR(args, 0)));
}

void F_date_time_of(SValue& result, CInstance*, CInstance*, int, SValue* args) { result.SetReal(TimeOf(KLGR(args, 0))); }

// ---- texts -------------------------------------------------------------------------------

// Formats in the environment's locale, for this call and this thread only: the
// process locale (and with it every number text) stays "C".
template <char Conversion>
void DateString(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    tm t{};
    // The text "invalid time" stands in for any date that cannot be taken apart.
    if (!BreakDownDate(KLGR(args, 0), &t)) {
        result.SetString("invalid time");
        return;
    }
    // The template character selects the conversion: %c for date and time, %x for the date, %X for
    // the time.
    const char format[3] = {'%', Conversion, '\0'};
    char text[1024];
    size_t n = 0;
    // The empty name asks for the locale the environment variables name. If that locale cannot be
    // made, strftime runs in the current locale instead.
    if (locale_t environment = newlocale(LC_ALL_MASK, "", locale_t(0))) {
        n = strftime_l(text, sizeof text, format, &t, environment);
        freelocale(environment);
    } else {
        n = strftime(text, sizeof text, format, &t);
    }
    // strftime returns 0 when the text does not fit, leaving the buffer undefined; writing the
    // terminator at n gives an empty string then.
    text[n < sizeof text ? n : 0] = '\0';
    result.SetString(text);
}

// ---- the year of a date ------------------------------------------------------------------

void F_date_days_in_month(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    tm t{};
    // 0 when the date cannot be taken apart.
    result.SetReal(BreakDownDate(KLGR(args, 0), &t) ? MonthLength(int64_t(t.tm_year) + 1900, t.tm_mon) : 0.0);
}

void F_date_days_in_year(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    tm t{};
    // A date that cannot be taken apart counts as a 365-day year.
    const bool leap = BreakDownDate(KLGR(args, 0), &t) && IsLeapYear(int64_t(t.tm_year) + 1900);
    result.SetReal(leap ? 366.0 : 365.0);
}

void F_date_leap_year(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    tm t{};
    const bool leap = BreakDownDate(KLGR(args, 0), &t) && IsLeapYear(int64_t(t.tm_year) + 1900);
    result.SetReal(leap ? 1.0 : 0.0);
}

void F_date_is_today(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    tm t{}, now{};
    // Both sides are taken apart under the same time-zone setting, so "today" follows that
    // setting.
    const bool today = BreakDownDate(KLGR(args, 0), &t) && BreakDown(Now(), s_localTime, &now) &&
                       t.tm_year == now.tm_year && t.tm_mon == now.tm_mon && t.tm_yday == now.tm_yday;
    result.SetReal(today ? 1.0 : 0.0);
}

void F_date_set_timezone(SValue& result, CInstance*, CInstance*, int, SValue* args) {
    // 0 selects local time; any other value selects UTC.
    s_localTime = KLGI32(args, 0) == 0;
    result.SetReal(0.0);
}

// Mirrors the argument of date_set_timezone: 0 for local time, 1 for UTC.
void F_date_get_timezone(SValue& result, CInstance*, CInstance*, int, SValue*) { result.SetReal(s_localTime ? 0.0 : 1.0); }

}  // namespace

// ---- conversions -------------------------------------------------------------------------

double Date_FromSeconds(int64_t seconds) { return std::fma(double(seconds), kDaysPerSecond, kUnixEpochDateAndHalfSecond); }

// For example, a date of 25569.5 gives (0.5 * 86400) = 43200 seconds.
bool Date_ToSeconds(double date, int64_t* seconds) {
    // The difference first: multiplying the date itself would lose the seconds
    // of values near 25569 to rounding.
    // Rounded down, the second that holds the instant: truncating would put
    // every date before 1970 one second late.
    const double s = std::floor((date - kUnixEpochDate) * 86400.0);
    // The range is checked before the cast, because converting an out-of-range double to int64_t
    // is undefined.
    if (!std::isfinite(s) || s > kMaxSeconds || s < -kMaxSeconds) return false;
    *seconds = int64_t(s);
    return true;
}

// These accessors read and write the same flag that date_set_timezone sets.
bool Date_IsLocalTime() { return s_localTime; }
void Date_SetLocalTime(bool local) { s_localTime = local; }

struct tm Date_CurrentTm() {
    tm now{};
    // If BreakDown fails, the zero-initialised tm is returned unchanged.
    BreakDown(Now(), s_localTime, &now);
    return now;
}

void Date_RegisterFunctions() {
    struct SEntry {
        const char* name;
        // Every routine shares the signature (result, self, other, argument count, arguments).
        BuiltinRoutine routine;
        // The argument count registered for the name.
        int count;
    };
    static const SEntry kEntries[] = {
        {"date_current_datetime", F_date_current_datetime, 0},
        {"date_current_date", F_date_current_datetime, 0},
        {"date_current_time", F_date_current_datetime, 0},
        {"date_create_datetime", F_date_create_datetime, 6},
        {"date_create_date", F_date_create_date, 3},
        {"date_create_time", F_date_create_time, 3},
        {"date_valid_datetime", F_date_valid_datetime, 6},
        {"date_valid_date", F_date_valid_date, 3},
        {"date_valid_time", F_date_valid_time, 3},
        {"date_inc_year", Increment<EUnit::Year>, 2},
        {"date_inc_month", Increment<EUnit::Month>, 2},
        {"date_inc_week", Increment<EUnit::Week>, 2},
        {"date_inc_day", Increment<EUnit::Day>, 2},
        {"date_inc_hour", Increment<EUnit::Hour>, 2},
        {"date_inc_minute", Increment<EUnit::Minute>, 2},
        {"date_inc_second", Increment<EUnit::Second>, 2},
        {"date_get_year", GetField<&tm::tm_year, 1900>, 1},
        {"date_get_month", GetField<&tm::tm_mon, 1>, 1},
        {"date_get_day", GetField<&tm::tm_mday, 0>, 1},
        {"date_get_hour", GetField<&tm::tm_hour, 0>, 1},
        {"date_get_minute", GetField<&tm::tm_min, 0>, 1},
        {"date_get_second", GetField<&tm::tm_sec, 0>, 1},
        {"date_get_weekday", GetField<&tm::tm_wday, 0>, 1},
        {"date_get_week", F_date_get_week, 1},
        {"date_get_day_of_year", YearPosition<86400>, 1},
        {"date_get_hour_of_year", YearPosition<3600>, 1},
        {"date_get_minute_of_year", YearPosition<60>, 1},
        {"date_get_second_of_year", YearPosition<1>, 1},
        {"date_year_span", Span<0>, 2},
        {"date_month_span", Span<1>, 2},
        {"date_week_span", Span<2>, 2},
        {"date_day_span", Span<3>, 2},
        {"date_hour_span", Span<4>, 2},
        {"date_minute_span", Span<5>, 2},
        {"date_second_span", Span<6>, 2},
        {"date_compare_datetime", F_date_compare_datetime, 2},
        {"date_compare_date", F_date_compare_date, 2},
        {"date_compare_time", F_date_compare_time, 2},
        {"date_date_of", F_date_date_of, 1},
        {"date_time_of", F_date_time_of, 1},
        {"date_datetime_string", DateString<'c'>, 1},
        {"date_date_string", DateString<'x'>, 1},
        {"date_time_string", DateString<'X'>, 1},
        {"date_days_in_month", F_date_days_in_month, 1},
        {"date_days_in_year", F_date_days_in_year, 1},
        {"date_leap_year", F_date_leap_year, 1},
        {"date_is_today", F_date_is_today, 1},
        {"date_set_timezone", F_date_set_timezone, 1},
        {"date_get_timezone", F_date_get_timezone, 0},
    };
    // Registers each name with its routine and argument count, in table order.
    for (const SEntry& e : kEntries) Code_RegisterBuiltin(e.name, e.routine, e.count);
}
