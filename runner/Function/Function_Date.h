// Dates of scripts: a date is a real, the days since 1899-12-30 00:00:00 UTC
// with the time of day as its fraction. The C library does the calendar work,
// in local time or in UTC as the time-zone setting says.
#pragma once
#include <cstdint>
#include <ctime>

class CInstance;
struct SValue;

// The current calendar time broken down by the time-zone setting (local time
// at start); the current-time built-in variables read it.
struct tm Date_CurrentTm();
// Fixes the clock at that many seconds since 1970 when non-zero (tests).
extern time_t Date_FixedTime;

// The time-zone setting: local time (true, the start) or UTC. A game restart
// keeps it.
bool Date_IsLocalTime();
void Date_SetLocalTime(bool local);

// Seconds since 1970 to a date value: t / 86400 + 25569 plus half a second,
// one fused multiply-add, so truncating back gives t again for t >= 0.
double Date_FromSeconds(int64_t seconds);
// A date value to whole seconds since 1970, rounded down (toward zero from
// 1970 on); false for NaN, infinities and values whose seconds do not fit 64 bits.
bool Date_ToSeconds(double date, int64_t* seconds);

void Date_RegisterFunctions();
