// The date built-ins in UTC (TZ=UTC): conversions, building, validation,
// increments, fields, year positions, spans, comparisons, texts and the
// failure results of dates the library cannot take apart.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "BuiltinCall.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Error.h"
#include "ErrorCapture.h"
#include "Function/Function_Date.h"
#include "Function/Function_Misc.h"

namespace {

// Half a second expressed as a fraction of a day. The conversion tests expect Date_FromSeconds to
// add it to every date value.
constexpr double kHalfSecond = 0.5 / 86400.0;

// Every test runs with TZ set to UTC, the local-time setting on, no fixed clock, error dialogs off
// and the misc built-ins registered. TearDown fails the test if any runtime error is still
// recorded, then restores the same globals so that no test leaks a setting into the next.
class DateBuiltins : public testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        // setenv alone does not change the zone the C library has already read; tzset rereads TZ.
        tzset();
        ResetErrorRoad();
        g_ErrorDialogsOn = false;
        Date_SetLocalTime(true);
        // Some tests set this to a seconds value to pin the current time, so it is cleared both
        // here and in TearDown.
        Date_FixedTime = 0;
        InitMiscFunctions();
    }
    void TearDown() override {
        // The error check runs before the built-ins are freed, so any error it reports comes from
        // the test body.
        EXPECT_FALSE(g_ErrorOccurred) << "unexpected runtime error: " << LastErrorText();
        Function_Free();
        Date_SetLocalTime(true);
        Date_FixedTime = 0;
        ResetErrorRoad();
    }
    static SValue R(double d) { return SValue::Real(d); }
    // Calls a built-in by name and records a failure unless the result kind is real. It returns
    // the real field either way.
    static double Real(const char* name, std::initializer_list<SValue> args) {
        SValue v = CallBuiltinNamed(name, args);
        EXPECT_EQ(v.Kind(), VALUE_REAL) << name;
        return v.real;
    }
    // Building goes through date_create_datetime, so expected dates follow that built-in's
    // normalisation and its time-zone setting.
    static double Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return Real("date_create_datetime", {R(y), R(mo), R(d), R(h), R(mi), R(s)});
    }
};

TEST_F(DateBuiltins, SecondsAndDateValuesConvertBothWays) {
    // 86400 seconds gives the date value 25570 with the half second added.
    EXPECT_DOUBLE_EQ(Date_FromSeconds(86400), 25570.0 + kHalfSecond);
    // The built date must equal this fused multiply-add exactly, which pins the build path's
    // rounding bit for bit.
    EXPECT_EQ(Make(1970, 1, 2), std::fma(86400.0, 1.1574074074074073e-05, 25569.00000578704));
    // The samples cover negative times, the day and half-day boundaries and a large future time.
    // Each one must survive the trip through a date value unchanged.
    const int64_t samples[] = {-86401, -43200, -1, 0, 1, 59, 86399, 86400, 951782400, 1700000000, 4102444799};
    for (int64_t t : samples) {
        int64_t back = -1;
        // ASSERT stops the test when a conversion fails, so the unset -1 is never compared.
        ASSERT_TRUE(Date_ToSeconds(Date_FromSeconds(t), &back)) << t;
        EXPECT_EQ(back, t);
    }
    // Near the epoch the difference is taken first: no jump to the year 2040.
    for (double d : {25569.0, 25569.00005, 25568.99995}) {
        // The expected year flips exactly at 25569.0. The other two values lie a few seconds on
        // either side of it.
        EXPECT_EQ(Real("date_get_year", {R(d)}), d < 25569.0 ? 1969.0 : 1970.0) << d;
    }
    // Three seconds after 25569, with the half second added, still reads as second 3.
    EXPECT_EQ(Real("date_get_second", {R(25569.0 + 3.0 / 86400 + kHalfSecond)}), 3.0);

    // Before 1970 a date keeps its own second.
    const double noon = Make(1969, 12, 31, 12, 0, 0);
    EXPECT_EQ(Real("date_get_hour", {R(noon)}), 12.0);
    EXPECT_EQ(Real("date_get_second", {R(noon)}), 0.0);
    // 25568.99999 lies less than one second before 25569 and reads as second 59 of the previous
    // minute.
    EXPECT_EQ(Real("date_get_second", {R(25568.99999)}), 59.0);
}

TEST_F(DateBuiltins, BuildingDatesNormalisesAndValidationDoesNot) {
    const double d = Make(1970, 1, 2);
    EXPECT_EQ(Real("date_get_day", {R(d)}), 2.0);
    EXPECT_EQ(Real("date_get_second", {R(d)}), 0.0);

    // 2020 is a leap year, so February has 29 days, and day 30 rolls over to 1 March.
    const double march = Make(2020, 2, 30);
    EXPECT_EQ(Real("date_get_month", {R(march)}), 3.0);
    EXPECT_EQ(Real("date_get_day", {R(march)}), 1.0);
    // date_create_date must give the same value as the datetime builder at midnight.
    EXPECT_EQ(Real("date_create_date", {R(2020), R(3), R(1)}), march);
    const double time = Real("date_create_time", {R(6), R(0), R(0)});
    // Six hours is a quarter day, so the value is about 1 plus 0.25. The tolerance absorbs the
    // half-second offset.
    EXPECT_NEAR(time, 1.25, 1e-4) << "on 1899-12-31";

    struct SValid {
        const char* name;
        int a, b, c, d, e, f;
        double expected;
    };
    // Validation rejects every value that building would normalise: 30 February, 29 February in
    // 2021 and in 1900, hour 24, month 13, minute 60 and a negative hour. A 1969 date also gives
    // 0.
    const SValid cases[] = {
        {"date_valid_datetime", 2020, 2, 30, 0, 0, 0, 0}, {"date_valid_datetime", 2020, 2, 29, 23, 59, 59, 1},
        {"date_valid_datetime", 2021, 2, 29, 0, 0, 0, 0}, {"date_valid_datetime", 2020, 1, 1, 24, 0, 0, 0},
        {"date_valid_date", 1969, 12, 31, 0, 0, 0, 0},    {"date_valid_date", 2000, 2, 29, 0, 0, 0, 1},
        {"date_valid_date", 1900, 2, 29, 0, 0, 0, 0},     {"date_valid_date", 2000, 13, 1, 0, 0, 0, 0},
        {"date_valid_time", 23, 59, 59, 0, 0, 0, 1},      {"date_valid_time", 0, 60, 0, 0, 0, 0, 0},
        {"date_valid_time", -1, 0, 0, 0, 0, 0, 0},
    };
    for (const SValid& c : cases) {
        // The datetime validator takes all six fields; the date and time validators take only the
        // first three.
        const bool six = std::string(c.name) == "date_valid_datetime";
        const double got = six ? Real(c.name, {R(c.a), R(c.b), R(c.c), R(c.d), R(c.e), R(c.f)})
                               : Real(c.name, {R(c.a), R(c.b), R(c.c)});
        EXPECT_EQ(got, c.expected) << c.name << " " << c.a << "-" << c.b << "-" << c.c;
    }
}

TEST_F(DateBuiltins, IncrementsStepCalendarFieldsInUtc) {
    struct SCase {
        const char* name;
        int amount;
        int y, mo, d, h, mi, s;
    };
    // The start is 31 January 2021 at 10:20:30.
    const double start = Make(2021, 1, 31, 10, 20, 30);
    // Adding one month gives 31 February, which normalises to 3 March because 2021 is not a leap
    // year. Adding 14 hours crosses midnight to 1 February at 00:20:30, and subtracting 31 seconds
    // crosses back into minute 19.
    const SCase cases[] = {
        {"date_inc_month", 1, 2021, 3, 3, 10, 20, 30},  {"date_inc_year", -1, 2020, 1, 31, 10, 20, 30},
        {"date_inc_week", 2, 2021, 2, 14, 10, 20, 30},  {"date_inc_day", -31, 2020, 12, 31, 10, 20, 30},
        {"date_inc_hour", 14, 2021, 2, 1, 0, 20, 30},   {"date_inc_minute", 40, 2021, 1, 31, 11, 0, 30},
        {"date_inc_second", -31, 2021, 1, 31, 10, 19, 59},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Real(c.name, {R(start), R(c.amount)}), Make(c.y, c.mo, c.d, c.h, c.mi, c.s)) << c.name;

    // The time-zone setting does not change increments.
    setenv("TZ", "EST5", 1);
    tzset();
    // This value is computed under EST5 with the local-time setting. It must match the result
    // after the setting switches to UTC.
    const double before = Real("date_inc_hour", {R(start), R(1)});
    CallBuiltinNamed("date_set_timezone", {R(1)});
    EXPECT_EQ(Real("date_inc_hour", {R(start), R(1)}), before);
}

TEST_F(DateBuiltins, FieldsAndYearPositions) {
    // Day of year counts from 1: 31 days of January plus 29 of February plus 1 gives 61. The hour,
    // minute and second of year are built on that 1-based day.
    const double d = Make(2024, 3, 1, 5, 6, 7);  // a Friday in a leap year
    struct SCase {
        const char* name;
        double expected;
    };
    const SCase cases[] = {
        {"date_get_year", 2024},        {"date_get_month", 3},       {"date_get_day", 1},
        {"date_get_hour", 5},           {"date_get_minute", 6},      {"date_get_second", 7},
        {"date_get_weekday", 5},        {"date_get_day_of_year", 61}, {"date_get_hour_of_year", 61 * 24 + 5},
        {"date_get_minute_of_year", (61 * 24 + 5) * 60 + 6},         {"date_get_second_of_year", ((61 * 24 + 5) * 60 + 6) * 60 + 7},
        {"date_get_week", 8},           {"date_days_in_month", 31},  {"date_days_in_year", 366},
        {"date_leap_year", 1},
    };
    for (const SCase& c : cases) EXPECT_EQ(Real(c.name, {R(d)}), c.expected) << c.name;

    EXPECT_EQ(Real("date_get_day_of_year", {R(Make(2023, 3, 1))}), 60.0);
    // 1 January at 5:00 gives 1 * 24 + 5 = 29, which shows the 1-based day again.
    EXPECT_EQ(Real("date_get_hour_of_year", {R(Make(2023, 1, 1, 5))}), 29.0);
    // The week number steps from 0 to 1 between Friday 6 January and Saturday 7 January 2023.
    EXPECT_EQ(Real("date_get_week", {R(Make(2023, 1, 6))}), 0.0);
    EXPECT_EQ(Real("date_get_week", {R(Make(2023, 1, 7))}), 1.0);
    EXPECT_EQ(Real("date_days_in_month", {R(Make(2023, 2, 10))}), 28.0);
    // 1900 is divisible by 100 but not by 400, so it is not a leap year.
    EXPECT_EQ(Real("date_days_in_year", {R(Make(1900, 6, 1))}), 365.0);
    EXPECT_EQ(Real("date_get_weekday", {R(Make(2023, 1, 1))}), 0.0) << "Sunday";
}

TEST_F(DateBuiltins, SpansAndComparisons) {
    const double a = Make(2020, 1, 1), b = a + 365.25;
    EXPECT_EQ(Real("date_year_span", {R(a), R(b)}), 365.25 * 0.0027378507871321013);
    // Swapping the arguments still gives about one year, so the span ignores order. NEAR allows
    // for rounding that differs when the subtraction runs the other way.
    EXPECT_NEAR(Real("date_year_span", {R(b), R(a)}), 1.0, 1e-15);
    EXPECT_EQ(Real("date_day_span", {R(a), R(b)}), Real("date_day_span", {R(b), R(a)}));
    EXPECT_EQ(Real("date_hour_span", {R(a), R(a + 0.5)}), 12.0);
    EXPECT_EQ(Real("date_minute_span", {R(a + 0.5), R(a)}), 720.0);
    EXPECT_EQ(Real("date_second_span", {R(a), R(a + 1)}), 86400.0);
    EXPECT_EQ(Real("date_week_span", {R(a), R(a + 14)}), 14 * 0.14285714285714285);
    EXPECT_EQ(Real("date_month_span", {R(a), R(b)}), 365.25 * 0.03285420944558522);

    const double late = 45000.75, early = 45000.25;
    // The two values fall on the same day, so comparing dates gives 0. Comparing only the time of
    // day gives 1, because 0.75 is later than 0.25.
    EXPECT_EQ(Real("date_compare_date", {R(late), R(early)}), 0.0);
    EXPECT_EQ(Real("date_compare_time", {R(late), R(early)}), 1.0);
    EXPECT_EQ(Real("date_compare_datetime", {R(early), R(late)}), -1.0);
    // Values that differ by 1e-9 of a day still compare as unequal, since no tolerance is applied.
    EXPECT_EQ(Real("date_compare_datetime", {R(late), R(late + 1e-9)}), -1.0) << "no epsilon";
    // Only 0.2 of a day apart, but the whole days are 45001 and 45000, so the date comparison
    // gives 1.
    EXPECT_EQ(Real("date_compare_date", {R(45001.1), R(45000.9)}), 1.0);
    EXPECT_EQ(Real("date_date_of", {R(late)}), 45000.0);
    // date_date_of keeps the whole day and date_time_of keeps only the fraction.
    EXPECT_EQ(Real("date_time_of", {R(late)}), 0.75);
}

TEST_F(DateBuiltins, CurrentDateIncludesTheTimeOfDayAndFollowsNoSetting) {
    Date_FixedTime = 1700000000;  // 2023-11-14 22:13:20 UTC
    const double now = Date_FromSeconds(1700000000);
    // All three current-date built-ins return the full date and time of the fixed second; none of
    // them drops the time of day.
    for (const char* name : {"date_current_datetime", "date_current_date", "date_current_time"})
        EXPECT_EQ(Real(name, {}), now) << name;
    // date_is_today compares calendar days, so 01:00 on the 14th matches the fixed day and the
    // 15th does not.
    EXPECT_EQ(Real("date_is_today", {R(Make(2023, 11, 14, 1))}), 1.0);
    EXPECT_EQ(Real("date_is_today", {R(Make(2023, 11, 15, 1))}), 0.0);
    const tm current = Date_CurrentTm();
    EXPECT_EQ(current.tm_hour, 22);
    // tm_mon counts from 0, so November is 10.
    EXPECT_EQ(current.tm_mon, 10);
}

TEST_F(DateBuiltins, TimeZoneSettingChoosesLocalTimeOrUtc) {
    setenv("TZ", "EST5", 1);  // five hours behind UTC, no daylight saving
    tzset();
    Date_FixedTime = 1700000000;
    // Subtracting 22:13:20 from the fixed second gives midnight UTC on 14 November, and adding 12
    // hours gives noon UTC.
    const double noonUtc = Date_FromSeconds(1700000000 - 22 * 3600 - 13 * 60 - 20 + 12 * 3600);
    EXPECT_EQ(Real("date_get_timezone", {}), 0.0);
    // In local mode EST5 shows noon UTC as 12 - 5 = 7, and the current hour as 22 - 5 = 17.
    EXPECT_EQ(Real("date_get_hour", {R(noonUtc)}), 7.0);
    EXPECT_EQ(Date_CurrentTm().tm_hour, 17);

    EXPECT_EQ(Real("date_set_timezone", {R(1)}), 0.0);
    EXPECT_EQ(Real("date_get_timezone", {}), 1.0);
    EXPECT_EQ(Real("date_get_hour", {R(noonUtc)}), 12.0);
    EXPECT_EQ(Date_CurrentTm().tm_hour, 22);
    // In UTC mode the builder reads its fields as UTC.
    EXPECT_EQ(Make(2023, 11, 14, 12), noonUtc);

    CallBuiltinNamed("date_set_timezone", {R(0)});
    // Back in local mode, 07:00 EST is noon UTC.
    EXPECT_EQ(Make(2023, 11, 14, 7), noonUtc) << "built in local time";
}

TEST_F(DateBuiltins, DatesTheLibraryCannotTakeApartGiveTheFailureResults) {
    struct SCase {
        const char* name;
        double expected;
    };
    const SCase cases[] = {
        {"date_get_year", -1},     {"date_get_weekday", -1},   {"date_get_week", -1},   {"date_inc_day", -1},
        {"date_get_day_of_year", 0}, {"date_get_second_of_year", 0}, {"date_days_in_month", 0},
        {"date_days_in_year", 365}, {"date_leap_year", 0},    {"date_is_today", 0},
    };
    // NaN, the infinities and very large magnitudes must all produce the failure results in the
    // table below.
    for (double bad : {double(NAN), double(INFINITY), -double(INFINITY), 1e300, -1e300, 1e15, 1e13, -1e13}) {
        for (const SCase& c : cases) {
            // date_inc_day needs an amount as well, so it gets 1.
            SValue v = std::string(c.name) == "date_inc_day" ? CallBuiltinNamed(c.name, {R(bad), R(1)})
                                                             : CallBuiltinNamed(c.name, {R(bad)});
            // The real field is compared whatever the result kind.
            EXPECT_EQ(v.real, c.expected) << c.name << " " << bad;
        }
        for (const char* name : {"date_datetime_string", "date_date_string", "date_time_string"})
            EXPECT_EQ(TextOf(CallBuiltinNamed(name, {R(bad)})), "invalid time") << name << " " << bad;
    }
}

TEST_F(DateBuiltins, TextsUseTheEnvironmentLocaleWithoutChangingTheProcessLocale) {
    setenv("LC_ALL", "C", 1);
    const double d = Make(2023, 11, 14, 22, 13, 20);
    EXPECT_EQ(TextOf(CallBuiltinNamed("date_datetime_string", {R(d)})), "Tue Nov 14 22:13:20 2023");
    EXPECT_EQ(TextOf(CallBuiltinNamed("date_date_string", {R(d)})), "11/14/23");
    EXPECT_EQ(TextOf(CallBuiltinNamed("date_time_string", {R(d)})), "22:13:20");
    // Producing the texts must leave the process locale as it is. The snprintf check below
    // confirms that the decimal point is still a dot.
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
    char number[32];
    snprintf(number, sizeof number, "%.2f", 2.5);
    EXPECT_STREQ(number, "2.50");
}

TEST_F(DateBuiltins, ABuildTheLibraryCannotConvertIsAFatalError) {
    // The second before 1970 is the library's failure value.
    const double d = Make(1969, 12, 31, 23, 59, 59);
    EXPECT_EQ(d, Date_FromSeconds(-1));
    EXPECT_STREQ(Code_Error_LastText(), "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
    // Clearing the recorded error here keeps TearDown's no-error check from failing.
    ResetErrorRoad();
}

}  // namespace
