#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

// The report lines of scripted runs: built with printf-style formats in the "C" locale (so numbers
// always use "." as the decimal separator), encoded as UTF-8 and written to standard error at once,
// one unbuffered write per line or per block of lines. Nothing of a scripted run goes to standard
// output.

// printf-style formatting in the "C" locale, whatever the person's locale.
std::string reportText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The shortest decimal form that reads back as the same double, with ".0" for whole numbers ("0.0",
// "12.5", "3.033333333333333", "1e+20").
std::string shortestDecimal(double value);
// "[" + the numbers in shortest form separated by ", " + "]".
std::string decimalList(const std::vector<double>& values);

// One write of the whole text to standard error (retried until all of it is written or it fails).
void writeToStandardError(std::string_view text);

}  // namespace lumivane
