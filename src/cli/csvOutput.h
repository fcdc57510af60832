// The result rows as comma-separated values, one line per printed row.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "listing/results.h"

namespace terfld {

// The header line, without its line end.
extern const std::string_view csvHeader;

// The shortest decimal text that reads back as exactly x ("nan", "inf" and
// "-inf" for values that are not finite).
std::string shortestDecimal(double x);

// The line of one row, without its line end: run, frequency, polarisation,
// ground constants, heights as read, method letter, distance, field, loss,
// refractivity, scale height and the transmitter power (empty when the run
// gives none).
std::string csvLine(const ResultRow& row);

// Writes the header, or one row, with its line end; the stream's error
// flag tells whether every write went out.
void writeCsvHeader(std::FILE* out);
void writeCsvRow(std::FILE* out, const ResultRow& row);

}  // namespace terfld
