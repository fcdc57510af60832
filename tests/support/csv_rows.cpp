/*
 * Has the command write its CSV file into a scratch folder, then parses that text line by line
 * into rows, keeping the listing and exit status beside them. A line with the wrong field count or
 * a malformed number throws instead of yielding a partial row.
 */
#include "support/csv_rows.h"

#include <charconv>
#include <stdexcept>

#include "support/command_run.h"
#include "support/program_run.h"

namespace terfld::test {

namespace {

// Empty fields are kept: "a,,b" gives three, and an empty line gives one.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t at; (at = line.find(',', from)) != std::string::npos; from = at + 1)
    fields.push_back(line.substr(from, at - from));
  fields.push_back(line.substr(from));
  return fields;
}

// The whole text must be consumed, so "1.5x" and an empty field both throw.
double number(const std::string& text) {
  double x = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), x);
  if (error != std::errc{} || end != text.data() + text.size())
    throw std::runtime_error("not a number in the CSV file: '" + text + "'");
  return x;
}

}  // namespace

CsvRun runWithCsv(const std::string& deck) {
  const ScratchDir dir;
  const CommandRun command = runTerfldWith({"--csv", dir.file("rows.csv")}, deck);
  CsvRun run{{}, command.out, command.status};
  const std::string text = readFile(dir.file("rows.csv"));
  std::size_t from = text.find('\n');  // after the header
  while (from != std::string::npos && from + 1 < text.size()) {
    // Without a final newline end is npos; substr then clamps to the text's end and the loop
    // stops.
    const std::size_t end = text.find('\n', from + 1);
    const std::vector<std::string> f = fieldsOf(text.substr(from + 1, end - from - 1));
    if (f.size() != 14) throw std::runtime_error("a CSV line without 14 fields");
    run.rows.push_back({std::stoi(f[0]), number(f[3]), number(f[4]), number(f[5]), number(f[6]),
                        f[7][0], number(f[8]), number(f[9]), number(f[10])});
    from = end;
  }
  return run;
}

}  // namespace terfld::test
