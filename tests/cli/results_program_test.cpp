// The options of the whole program: the CSV rows against the listing's rows,
// the chart of an example deck, and the one-line refusals of wrong options,
// each before any of the deck is read.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "support/command_run.h"
#include "support/listing_reading.h"
#include "support/program_run.h"

namespace terfld {
namespace {

using test::CommandRun;
using test::runTerfldWith;
using test::ScratchDir;

// ------------------------------------------------------------ the listing's rows

// A row of a plain listing as printed, with what its run and table header
// say about it: every field is the text of its columns.
struct ListedRow {
  int run = 0;
  std::string FREQ, polarisation, EPSLON, SIGMA, HTT, HRR, ANS, HSCALE;
  char method = '?';
  std::string D, E, loss;
};

// A section of a mixed path as listed: where it ends (km, infinite for the
// last), its permittivity in the F10.3 and its conductivity in the 1P D10.4
// of a homogeneous ground (the F14.3 and D14.4 of the section lines end so).
struct ListedSection {
  double to;
  std::string EPSLON, SIGMA;
};

std::string columns(const std::string& line, std::size_t from, std::size_t width) {
  return line.size() >= from + width ? line.substr(from, width) : "";
}

// Walks the printed lines: the banner begins a run; the ground block, the
// polarisation line and each table header set what the rows below them
// belong to; the method text ending the header's last line, or the (R)
// line, sets the method. Column positions follow the layouts: a record's
// first character is its carriage control, so nX shows n - 1 blanks.
std::vector<ListedRow> listedRows(const std::string& listing) {
  const std::string banner = "******TERFLD  (RELEASE 2 AT 23/10/1985 )********";
  const std::string unitsLine = std::string(20, ' ') + "   KM            DB(UV/M)               DB";
  const std::string marker = std::string(73, ' ') + "(R)";
  const std::string flatEarthMarker = std::string(73, ' ') + "(F)";  // after ray rows
  const std::string sectionHeading = std::string(24, ' ') + "SECTION";
  std::vector<ListedRow> rows;
  ListedRow context;
  std::vector<ListedSection> sections;  // of the run's mixed path
  bool inSections = false;
  for (const std::string& line : test::listingLines(listing)) {
    test::TableRow values;
    if (line == banner) {
      context.run = context.run + 1;
      context.polarisation = "";
      sections.clear();
    } else if (line.starts_with(sectionHeading)) {
      inSections = true;
    } else if (inSections && line.size() == 79 && line.substr(24, 7).find_first_not_of(' ') != std::string::npos) {
      const std::string to = columns(line, 41, 10);
      sections.push_back({to == "    ONWARD" ? INFINITY : std::strtod(to.c_str(), nullptr),
                          columns(line, 55, 10), columns(line, 69, 10)});
    } else if (line.empty()) {
      inSections = false;
    } else if (line.starts_with(std::string(24, ' ') + "REFRACTIVITY =")) {
      context.ANS = columns(line, 38, 6);
    } else if (line.starts_with(std::string(24, ' ') + "SCALE HEIGHT =")) {
      context.HSCALE = columns(line, 38, 6);
    } else if (line.starts_with(std::string(24, ' ') + "RELATIVE PERMITTIVITY =")) {
      context.EPSLON = columns(line, 47, 10);
    } else if (line.starts_with(std::string(24, ' ') + "CONDUCTIVITY =")) {
      context.SIGMA = columns(line, 38, 10);
    } else if (line == std::string(20, ' ') + "VERTICAL POLARISATION") {
      context.polarisation = "VERTICAL";
    } else if (line == std::string(20, ' ') + "HORIZONTAL POLARISATION") {
      context.polarisation = "HORIZONTAL";
    } else if (line.starts_with(std::string(20, ' ') + "FREQUENCY =")) {
      context.FREQ = columns(line, 31, 9);
    } else if (line.starts_with(std::string(20, ' ') + "TRANSMITTER HEIGHT =")) {
      context.HTT = columns(line, 40, 8);
    } else if (line.starts_with(std::string(20, ' ') + "RECIEVER HEIGHT    =") ||
               line.starts_with(std::string(20, ' ') + "RECEIVER HEIGHT    =")) {
      context.HRR = columns(line, 40, 8);
    } else if (line.starts_with(unitsLine)) {
      context.method = line.size() > 74 ? line[74] : '?';
    } else if (line == marker) {
      context.method = 'R';
    } else if (line == flatEarthMarker) {
      context.method = 'F';
    } else if (test::tableRow(line, values)) {
      ListedRow row = context;
      row.D = columns(line, 22, 7);
      row.E = columns(line, 36, 7);
      row.loss = columns(line, 57, 7);
      // A row of a mixed path carries the ground of the section under its
      // receiver, the one that reaches it.
      for (std::size_t k = 0; row.method == 'M' && k < sections.size(); ++k) {
        if (values.D > sections[k].to) continue;
        row.EPSLON = sections[k].EPSLON;
        row.SIGMA = sections[k].SIGMA;
        break;
      }
      rows.push_back(row);
    }
  }
  return rows;
}

// ------------------------------------------------------------ the CSV rows

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
    parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

// A number field of the CSV, which must be a number and nothing else.
double number(const std::string& field) {
  char* end = nullptr;
  const double x = std::strtod(field.c_str(), &end);
  EXPECT_TRUE(!field.empty() && *end == '\0') << "not a number: '" << field << "'";
  return x;
}

const std::string header =
    "run,frequency_mhz,polarisation,epsilon,sigma_s_per_m,receiver_height_m,"
    "transmitter_height_m,method,distance_km,field_dbuv_per_m,basic_loss_db,refractivity_n,"
    "scale_height_km,power_kw";

// The CSV is the header and one line per printed row, in the listing's
// order; each value, printed with the field of its column in the listing,
// gives the listing's text.
void expectCsvOfListing(const std::string& csv, const std::string& listing) {
  ASSERT_TRUE(csv.ends_with("\n")) << "the file ends with a complete line";
  std::vector<std::string> lines = split(csv.substr(0, csv.size() - 1), '\n');
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], header);
  const std::vector<ListedRow> listed = listedRows(listing);
  ASSERT_EQ(lines.size() - 1, listed.size()) << "one CSV line per printed row";
  for (std::size_t i = 0; i < listed.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1) + ": " + lines[i + 1]);
    const std::vector<std::string> f = split(lines[i + 1], ',');
    ASSERT_EQ(f.size(), 14u);
    const ListedRow& r = listed[i];
    EXPECT_EQ(f[0], std::to_string(r.run));
    EXPECT_EQ(editF(number(f[1]), 9, 3, 0), r.FREQ);
    EXPECT_EQ(f[2], r.polarisation == "VERTICAL" ? "vertical" : "horizontal")
        << "listing: '" << r.polarisation << "' (none for IPOLRN other than 1 and 2)";
    EXPECT_EQ(editF(number(f[3]), 10, 3, 0), r.EPSLON);
    EXPECT_EQ(editE(number(f[4]), 10, 4, 1, 'D'), r.SIGMA);
    EXPECT_EQ(editF(number(f[5]), 8, 1, 0), r.HRR);
    EXPECT_EQ(editF(number(f[6]), 8, 1, 0), r.HTT);
    EXPECT_EQ(f[7], std::string(1, r.method));
    EXPECT_EQ(editF(number(f[8]), 7, 2, 0), r.D);
    EXPECT_EQ(editF(number(f[9]), 7, 2, 0), r.E);
    EXPECT_EQ(editF(number(f[10]), 7, 2, 0), r.loss);
    EXPECT_EQ(editF(number(f[11]), 6, 2, 0), r.ANS) << "the refractivity in F6.2";
    EXPECT_EQ(editF(number(f[12]), 6, 3, 0), r.HSCALE) << "the scale height in F6.3";
    EXPECT_EQ(f[13], "") << "no POWER in these decks: the power column empty";
  }
}

std::string readIfThere(const std::string& path) {
  return test::fileExists(path) ? test::readFile(path) : "";
}

TEST(CsvOption, ExampleDecksGiveTheListingsRowsAndAnUnchangedListing) {
  for (const char* name : test::exampleNames) {
    SCOPED_TRACE(name);
    const std::string deck = test::exampleDeck(name);
    const ScratchDir dir;
    const CommandRun plain = runTerfldWith({}, deck);
    const CommandRun withCsv = runTerfldWith({"--csv", dir.file("rows.csv")}, deck);
    EXPECT_EQ(withCsv.status, 0);
    EXPECT_EQ(withCsv.err, "");
    EXPECT_EQ(withCsv.out, test::reviewedListing(name)) << "the reviewed listing";
    EXPECT_EQ(withCsv.out, plain.out) << "the same bytes as without the option";
    expectCsvOfListing(readIfThere(dir.file("rows.csv")), withCsv.out);
  }
}

// Regression: 1 MHz over land from 10 to 20 km, short of the 119.8 km where
// the residue modes separate: the residue series' "no value" at 20 km, a
// row of zero field and zero loss, reached the CSV (and the chart) as a
// field of 0 dB. Now the file holds the listing's two flat-earth rows and
// nothing else, and field plus loss is the loss constant: by hand,
// 10 log10(k^2 g(2k 50) g(2k 100)) + 169.542 with k = 0.02094395 rad/m and
// the vertical dipole's g(x) = 1 + 3 (sin x - x cos x) / x^3 is 138.2835 dB.
TEST(CsvOption, ADistanceWithoutAResidueValueHasNoLine) {
  const ScratchDir dir;
  const CommandRun run = runTerfldWith({"--csv", dir.file("rows.csv")},
                                       "FREQ 1 EPSLON 15 SIGMA 0.01 DMIN 10 DMAX 20\nGO\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.find("(R)"), std::string::npos) << "no residue rows, no (R) line";
  const std::string csv = readIfThere(dir.file("rows.csv"));
  expectCsvOfListing(csv, run.out);
  const std::vector<std::string> lines = split(csv.substr(0, csv.size() - 1), '\n');
  ASSERT_EQ(lines.size(), 3u) << csv;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = split(lines[i], ',');
    EXPECT_EQ(f[7], "F");
    EXPECT_EQ(f[8], i == 1 ? "10" : "20");
    EXPECT_NEAR(number(f[9]) + number(f[10]), 138.2835, 1e-4) << lines[i];  // 4 hand digits
  }
}

// Refused runs are not counted and leave no rows; a run at print level 1
// prints no rows; a run ended by a fatal limit leaves the rows it printed,
// and the file is complete.
TEST(CsvOption, RefusedDebugAndFatallyEndedRuns) {
  const std::string deck =
      "// run 1: one low pair, a short table\n"
      "FREQ 1 DMIN 10 DSTEP 10 DMAX 50 HRR 10 HTT 10\nGO\n"
      "// refused: no run, no rows\nFREQ 0\nGO\n"
      "// run 2: horizontal polarisation, residue series only\n"
      "FREQ 10 IPOLRN 2 IG -1\nGO\n"
      "// run 3: near-zone methods only\nIG 1 IPOLRN 1\nGO\n"
      "// run 4: print level 1 prints no table rows\nIDEBUG 1\nGO\n"
      "// run 5: its second pair ends the program at a fatal limit of the rays\n"
      "IDEBUG 0 IG 0 ANS 100 HSCALE 1 FREQ 10\nHRR 0 5000 HTT 10 JHT 0 DMIN 1 DSTEP 20 DMAX "
      "500\nGO\n"
      "// never reached\nFREQ 1\nGO\n";
  const ScratchDir dir;
  const CommandRun run = runTerfldWith({"--csv", dir.file("rows.csv")}, deck);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "terfld: 1 run not made, a run ended at an iteration limit; see the listing\n");
  ASSERT_NE(run.out.find("*** RUN NOT MADE: FREQ"), std::string::npos) << "the refused run";
  ASSERT_EQ(run.out.find("ERRORS FOUND IN INPUT"), std::string::npos)
      << "a deck without input errors";
  ASSERT_NE(run.out.find("\n*** RUN ENDED AT AN ITERATION LIMIT"), std::string::npos)
      << "the deck must still reach the fatal limit in its last run";
  EXPECT_EQ(run.out, runTerfldWith({}, deck).out);
  const std::string csv = readIfThere(dir.file("rows.csv"));
  expectCsvOfListing(csv, run.out);

  std::set<std::string> runsWithRows, heightsOfRun5;
  std::set<char> methodsOfRun2, methodsOfRun3;
  const std::vector<std::string> lines = split(csv.substr(0, csv.size() - 1), '\n');
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = split(lines[i], ',');
    runsWithRows.insert(f[0]);
    if (f[0] == "2") methodsOfRun2.insert(f[7][0]);
    if (f[0] == "3") methodsOfRun3.insert(f[7][0]);
    if (f[0] == "5") heightsOfRun5.insert(f[5]);
  }
  EXPECT_EQ(runsWithRows, (std::set<std::string>{"1", "2", "3", "5"}))
      << "the runs made are counted (the refused one is not); run 4 printed no rows";
  EXPECT_EQ(methodsOfRun2, std::set<char>{'R'}) << "IG -1: residue series only";
  EXPECT_EQ(methodsOfRun3, std::set<char>{'F'}) << "IG 1: near zone only (low pair: flat earth)";
  EXPECT_EQ(heightsOfRun5, std::set<std::string>{"0"})
      << "the pair that ended the program printed no row";
}

// ------------------------------------------------------------ the chart

// The six pairs of examples/sea_1mhz.deck: HRR 10 100 500, HTT 10 300, JHT 0.
std::vector<std::string> seaLabels() {
  std::vector<std::string> labels;
  for (const char* HRR : {"10", "100", "500"})
    for (const char* HTT : {"10", "300"})
      labels.push_back(std::string("f = 1 MHz, εᵣ = 70, σ = 5 S/m, vertical, hₜ = ") + HTT +
                       " m, hᵣ = " + HRR + " m");
  return labels;
}

TEST(PlotOption, SeaWaterChartHoldsEveryCurveAndTheListingIsUnchanged) {
  const std::string deck = test::exampleDeck("sea_1mhz");
  const ScratchDir dir;
  const CommandRun run =
      runTerfldWith({"--plot", dir.file("sea.svg"), "--csv", dir.file("sea.csv")}, deck);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, test::reviewedListing("sea_1mhz"));
  expectCsvOfListing(readIfThere(dir.file("sea.csv")), run.out);
  const std::string svg = readIfThere(dir.file("sea.svg"));
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 80);
  EXPECT_TRUE(svg.ends_with("</svg>\n\n")) << "complete, as gnuplot ends it";
  for (const std::string& label : seaLabels())
    EXPECT_NE(svg.find("<text>" + label + "</text>"), std::string::npos) << label;
  EXPECT_NE(svg.find("<text>residue series (R)</text>"), std::string::npos);
  EXPECT_NE(svg.find("<text>flat earth (F)</text>"), std::string::npos);
  EXPECT_EQ(svg.find("<text>rays (G)</text>"), std::string::npos) << "no ray rows in this deck";
}

// Regression: with 30 curves gnuplot wrote "difficulty fitting plot titles
// into key" on standard error at status 0, and the key covered the plot.
// Now the picture grows to hold the key: 30 curves and the two method
// entries are 32 rows, 24 more than the 8 of the usual 780 pixels, at 25
// pixels each (1380); every curve is in the key, and the normalisation of
// the fields stands under the title, its "9.0E10" as written (gnuplot would
// read the escaped '.' and the '0' after it as one byte, 'p', were the '0'
// not escaped too).
TEST(PlotOption, AFamilyOfThirtyCurvesHasItsKeyAndNoWarning) {
  const ScratchDir dir;
  const std::string deck =
      test::readFile(std::string(TERFLD_SOURCE_DIR) + "/bench/decks/curve_family.deck");
  const CommandRun run = runTerfldWith({"--plot", dir.file("family.svg")}, deck);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "") << "no word from gnuplot";
  const std::string svg = readIfThere(dir.file("family.svg"));
  EXPECT_NE(svg.find("width=\"1100\" height=\"1380\""), std::string::npos) << svg.substr(0, 400);
  for (int k = 1; k <= 30; ++k)
    EXPECT_NE(svg.find("<text>run " + std::to_string(k) + ": f = "), std::string::npos) << k;
  EXPECT_NE(svg.find("<text>fields for a source normalised to E0² = 9.0E10 (µV/m)² at 1 km</text>"),
            std::string::npos);
}

// A title holding what gnuplot would take as its own (quotes, a backslash,
// a line end, a backquoted command, system(), a macro) is drawn as written,
// and nothing of it is run: the files the commands would make are not made.
// The SVG writes '<' and '&' as &lt; and &amp;.
TEST(PlotOption, TheTitleIsTextAndNeverCommands) {
  const ScratchDir dir;
  const std::string firstLine = "1 MHz \"sea\" \\ path\\";
  const std::string secondLine = "`touch " + dir.file("backquote") + "` system(\"touch " +
                                 dir.file("system") + "\") @TERM $x ' <b>&";
  const CommandRun run =
      runTerfldWith({"--plot", dir.file("sea.svg"), "--title", firstLine + "\n" + secondLine,
                     "--ylim", "-20:120"},
                    "GO\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(test::fileExists(dir.file("backquote")));
  EXPECT_FALSE(test::fileExists(dir.file("system")));
  const std::string svg = readIfThere(dir.file("sea.svg"));
  EXPECT_NE(svg.find("<text>" + firstLine + "</text>"), std::string::npos);
  std::string escaped = secondLine;
  escaped.replace(escaped.find("<b>&"), 4, "&lt;b>&amp;");
  EXPECT_NE(svg.find("<text>" + escaped + "</text>"), std::string::npos) << escaped;
  EXPECT_EQ(svg.find("Ground-wave field strength"), std::string::npos);
  EXPECT_NE(svg.find("<text> 120</text>"), std::string::npos) << "the field axis to 120 dB";
  EXPECT_NE(svg.find("<text>-20</text>"), std::string::npos) << "from -20 dB";
}

// examples/mixed_path.deck: 30 km of land, 50 km of sea, land beyond; the
// chart of its three runs marks 30 and 80 km, and gnuplot draws it without
// a word.
TEST(PlotOption, AMixedPathChartMarksItsSectionBoundaries) {
  const ScratchDir dir;
  test::writeFile(dir.file("gnuplot"),
                  "#!/bin/sh\ntee " + dir.file("script") + " | exec /usr/bin/gnuplot \"$@\"\n",
                  true);
  const CommandRun run = runTerfldWith({"--plot", dir.file("mixed.svg")},
                                       test::exampleDeck("mixed_path"), dir.path() + ":/usr/bin:/bin");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string script = readIfThere(dir.file("script"));
  for (const char* at : {"30", "80"})
    EXPECT_NE(script.find(std::string("set arrow from ") + at + ", graph 0 to " + at + ", graph 1"),
              std::string::npos)
        << at;
  EXPECT_NE(readIfThere(dir.file("mixed.svg")).find("<text>section boundary</text>"),
            std::string::npos);
}

// A stand-in gnuplot shows what terfld hands over: one argument, the script
// on standard input without the chart's file name, and the chart file as
// its standard output.
TEST(PlotOption, NoFileNameReachesGnuplot) {
  const ScratchDir dir;
  test::writeFile(dir.file("gnuplot"),
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + dir.file("args") + "\ncat > " +
                      dir.file("script") + "\necho chart\n",
                  true);
  const std::string chart = dir.file("my chart; rm -rf x.svg");
  const CommandRun run = runTerfldWith({"--plot", chart}, "GO\n", dir.path() + ":/usr/bin:/bin");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(readIfThere(dir.file("args")), "--default-settings\n");
  const std::string script = readIfThere(dir.file("script"));
  EXPECT_NE(script.find("plot "), std::string::npos);
  EXPECT_EQ(script.find(dir.path()), std::string::npos) << "no file name in the script";
  EXPECT_EQ(readIfThere(chart), "chart\n");
}

TEST(PlotOption, GnuplotThatFailsGivesStatusTwoAfterTheListing) {
  const ScratchDir dir;
  test::writeFile(dir.file("gnuplot"), "#!/bin/sh\ncat > /dev/null\nexit 1\n", true);
  const std::string chart = dir.file("chart.svg");
  const CommandRun run = runTerfldWith({"--plot", chart}, "GO\n", dir.path() + ":/usr/bin:/bin");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, test::reviewedListing("default")) << "the listing is complete";
  EXPECT_EQ(run.err,
            "terfld: gnuplot failed (exit status 1); the chart '" + chart + "' is not complete\n");
}

TEST(PlotOption, MissingGnuplotIsRefusedBeforeTheDeck) {
  const ScratchDir dir;
  const std::string chart = dir.file("chart.svg");
  const CommandRun run = runTerfldWith({"--plot", chart}, "GO\n", dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "terfld: --plot needs gnuplot, which is not installed (Debian package gnuplot-nox)\n");
  EXPECT_FALSE(test::fileExists(chart));
}

// ------------------------------------------------------------ wrong options

TEST(Options, WrongOnesGiveOneLineAndStatusTwoBeforeTheDeck) {
  const ScratchDir dir;
  const std::string hint = " (terfld --help lists the options)\n";
  const std::string noFolder = dir.file("no/such/folder/rows.csv");
  const std::string same = dir.file("both.svg");
  const std::string folder = dir.file("charts.svg");
  mkdir(folder.c_str(), 0755);
  struct Case {
    std::vector<std::string> args;
    std::string err;
    const char* source;
  };
  const Case cases[] = {
      {{"--bogus"}, "terfld: unknown option '--bogus'" + hint, "unknown option"},
      {{"--csv"}, "terfld: option --csv needs a file name" + hint, "missing file name"},
      {{"--plot"}, "terfld: option --plot needs a file name" + hint, "missing file name"},
      {{"--csv", "--plot", same},
       "terfld: option --csv needs a file name" + hint,
       "an option is no file name"},
      {{dir.file("my.deck")},
       "terfld: cannot read the deck '" + dir.file("my.deck") + "': No such file or directory\n",
       "a deck file that is not there"},
      {{dir.path()},
       "terfld: cannot read the deck '" + dir.path() + "': Is a directory\n",
       "a folder for the deck"},
      {{"--csv", noFolder},
       "terfld: cannot write the CSV file '" + noFolder + "': No such file or directory\n",
       "unwritable: no such folder"},
      {{"--plot", folder},
       "terfld: the chart '" + folder + "' is not a regular file\n",
       "unwritable: a folder"},
      {{"--plot", dir.path()},
       "terfld: the chart file '" + dir.path() + "' must end in .svg or .png" + hint,
       "a chart name without .svg or .png"},
      {{"--plot", dir.file("chart.pdf")},
       "terfld: the chart file '" + dir.file("chart.pdf") + "' must end in .svg or .png" + hint,
       "a chart kind terfld does not draw"},
      {{"--plot", dir.file("svg")},
       "terfld: the chart file '" + dir.file("svg") + "' must end in .svg or .png" + hint,
       "svg without its point"},
      {{"--csv", same, "--plot", same},
       "terfld: --csv and --plot name the same file\n",
       "one file for both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const CommandRun run = runTerfldWith(c.args, "GO\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "") << "no listing, not even in part";
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(test::fileExists(same)) << "a file made for the run is removed again";
  }
}

// The files are opened together: when the second cannot be written, the
// first one is left as it was, or not made at all.
TEST(Options, AWrongSecondFileLeavesTheFirstAsItWas) {
  const ScratchDir dir;
  const std::string kept = dir.file("kept.csv");
  test::writeFile(kept, "earlier rows\n");
  const std::string badChart = dir.file("no/such/folder/chart.svg");
  EXPECT_EQ(runTerfldWith({"--csv", kept, "--plot", badChart}, "GO\n").status, 2);
  EXPECT_EQ(test::readFile(kept), "earlier rows\n");
  const std::string fresh = dir.file("fresh.csv");
  EXPECT_EQ(runTerfldWith({"--csv", fresh, "--plot", badChart}, "GO\n").status, 2);
  EXPECT_FALSE(test::fileExists(fresh));
}

// A CSV file that cannot be written out to its end (here the file-size
// limit of the shell, which the sea-water rows pass during the run) is
// reported after the complete listing, and the file there before is kept.
TEST(Options, CsvThatCannotBeWrittenOutIsReportedAfterTheListing) {
  const ScratchDir dir;
  const std::string csv = dir.file("rows.csv");
  test::writeFile(csv, "earlier rows\n");
  const CommandRun run = test::runShell(
      "trap '' XFSZ; ulimit -f 2; \"$TERFLD\" --csv " + csv + " > /dev/null; echo $? > " +
          dir.file("status"),
      test::exampleDeck("sea_1mhz"));
  EXPECT_EQ(test::readFile(dir.file("status")), "2\n");
  EXPECT_EQ(run.err, "terfld: writing the CSV file '" + csv + "' failed: File too large\n");
  EXPECT_EQ(test::readFile(csv), "earlier rows\n");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"rows.csv", "status"})) << "no temporary file is left";
}

TEST(Options, HelpAndVersionReadNoDeck) {
  const CommandRun help = runTerfldWith({"--help"}, "GO\n");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(
      help.out.starts_with("Usage: terfld [--csv FILE|-] [--plot FILE.svg|FILE.png] [--title TEXT]\n"
                           "              [--ylim LOW:HIGH] [--jobs N] [DECK] > LISTING\n"));
  EXPECT_EQ(help.out.find("Stop - Program terminated."), std::string::npos);

  // The version is the one the build file gives the project.
  const std::string cmake = test::readFile(std::string(TERFLD_SOURCE_DIR) + "/CMakeLists.txt");
  const std::string project = "project(terfld VERSION ";
  const std::size_t at = cmake.find(project);
  ASSERT_NE(at, std::string::npos);
  const std::size_t from = at + project.size();
  const std::string version =
      cmake.substr(from, cmake.find_first_not_of("0123456789.", from) - from);
  ASSERT_FALSE(version.empty());
  // The release and date of the method are those of the banner of a run.
  const std::string banner = runTerfldWith({}, "GO\n").out;
  const std::string release = "(RELEASE ";
  const std::size_t r = banner.find("******TERFLD  " + release);
  ASSERT_NE(r, std::string::npos) << banner.substr(0, 200);
  const std::size_t number = r + 14 + release.size();
  const std::size_t dateAt = banner.find(" AT ", number) + 4;
  const std::string releaseNumber = banner.substr(number, dateAt - 4 - number);
  const std::string date = banner.substr(dateAt, banner.find(' ', dateAt) - dateAt);
  ASSERT_EQ(releaseNumber, "2");
  ASSERT_EQ(date, "23/10/1985");
  const CommandRun run = runTerfldWith({"--version"}, "GO\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "terfld " + version + " (the method of release " + releaseNumber + ", " + date + ")\n");
}

}  // namespace
}  // namespace terfld
