#pragma once

#include <compare>

namespace lumivane {

// A moment, as seconds since 2001-01-01 00:00:00 UTC (the form the project file stores).
struct Date {
    double sinceReferenceDate = 0;

    // Seconds between 1970-01-01 and 2001-01-01.
    static constexpr double referenceDateUnixTime = 978307200.0;

    static Date now();
    static Date fromUnixTime(double seconds) { return Date{seconds - referenceDateUnixTime}; }
    double unixTime() const { return sinceReferenceDate + referenceDateUnixTime; }

    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

}  // namespace lumivane
