#include "cli/csvOutput.h"

#include <charconv>
#include <system_error>

namespace terfld {

const std::string_view csvHeader =
    "run,frequency_mhz,polarisation,epsilon,sigma_s_per_m,receiver_height_m,"
    "transmitter_height_m,method,distance_km,field_dbuv_per_m,basic_loss_db,refractivity_n,"
    "scale_height_km,power_kw";

// std::to_chars without a precision gives the shortest form that round-
// trips, fixed or scientific, whichever is shorter; 32 characters hold the
// longest, such as -2.2250738585072014e-308.
std::string shortestDecimal(double x) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, x);
  if (error != std::errc{}) return "nan";  // not reached: the buffer fits every double
  return std::string(text, end);
}

std::string csvLine(const ResultRow& row) {
  std::string line = std::to_string(row.run);
  for (const std::string& field :
       {shortestDecimal(row.FREQ), std::string(polarisationName(row.IPOLRN)),
        shortestDecimal(row.EPSLON), shortestDecimal(row.SIGMA), shortestDecimal(row.HRR),
        shortestDecimal(row.HTT), std::string(1, static_cast<char>(row.method)),
        shortestDecimal(row.D), shortestDecimal(row.E), shortestDecimal(row.loss),
        shortestDecimal(row.ANS), shortestDecimal(row.HSCALE)}) {
    line += ',';
    line += field;
  }
  line += ',';  // the transmitter power: empty when the run gives none
  if (row.POWER > 0.0) line += shortestDecimal(row.POWER);
  return line;
}

void writeCsvHeader(std::FILE* out) {
  std::fwrite(csvHeader.data(), 1, csvHeader.size(), out);
  std::fputc('\n', out);
}

void writeCsvRow(std::FILE* out, const ResultRow& row) {
  const std::string line = csvLine(row);
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
}

}  // namespace terfld
