// The chart: the gnuplot script made from the rows (curves, stretches of one
// method, labels, axis), and the running of gnuplot on it, with gnuplot
// itself and with stand-ins that fail, stop early or record what they get.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/chartOutput.h"
#include "support/command_run.h"
#include "support/program_run.h"

namespace terfld {
namespace {

// Builds result rows in memory, has chartScript turn them into gnuplot script text and looks for
// exact pieces of that text; then hands such scripts to drawChart, which runs the gnuplot found on
// PATH and sends its output to an open file descriptor. The script tests need no gnuplot. Some
// drawing tests need an installed one; the others put a shell script named gnuplot in a scratch
// folder and point PATH at it. PATH and the SIGPIPE handling belong to the whole process, so a
// test that touches them has to leave them as they were.
ResultRow row(int run, int pair, double HRR, double HTT, ResultMethod method, double D, double E) {
  return {run, pair, 1.0, 1, 70.0, 5.0, HRR, HTT, method, D, E, 130.0 - E};
}

// Run 1 of the 1 MHz sea-water case: a low pair (flat earth, then residue
// series) and an elevated one (one ray row, then residue series).
std::vector<ResultRow> twoPairs() {
  // The order matters: the nine rows fall into stretches of 3, 2, 1 and 3 rows, which is what the
  // block names $rows1 to $rows4 in the tests below count on. The distances 30 and 15 km occur
  // under two methods with different fields (79.75 and 79.5, 85 and 84.5), so a row put in the
  // wrong block shows up.
  return {row(1, 1, 10.0, 300.0, ResultMethod::flatEarth, 10.0, 89.5),
          row(1, 1, 10.0, 300.0, ResultMethod::flatEarth, 20.0, 83.25),
          row(1, 1, 10.0, 300.0, ResultMethod::flatEarth, 30.0, 79.75),
          row(1, 1, 10.0, 300.0, ResultMethod::residue, 30.0, 79.5),
          row(1, 1, 10.0, 300.0, ResultMethod::residue, 200.0, 60.5),
          row(1, 2, 100.0, 300.0, ResultMethod::rays, 15.0, 85.0),
          row(1, 2, 100.0, 300.0, ResultMethod::residue, 15.0, 84.5),
          row(1, 2, 100.0, 300.0, ResultMethod::residue, 100.0, 68.0),
          row(1, 2, 100.0, 300.0, ResultMethod::residue, 150.0, 64.0)};
}

// A plain search of bytes: blanks, line ends and the order of gnuplot's options in the expected
// text must match exactly. Changing the layout of the script, even without changing the chart,
// therefore breaks these tests.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ChartScript, OneDataBlockPerStretchOfOneMethod) {
  const std::string script = chartScript(twoPairs());
  // Each expected text runs from the head of a block to its EOD, so a missing, extra or reordered
  // row breaks the match. The values are written without trailing zeros: 85.0 becomes 85, while
  // 83.25 keeps its decimals.
  const char* blocks[] = {
      "$rows1 << EOD\n10 89.5\n20 83.25\n30 79.75\nEOD\n",
      "$rows2 << EOD\n30 79.5\n200 60.5\nEOD\n",
      "$rows3 << EOD\n15 85\nEOD\n",
      "$rows4 << EOD\n15 84.5\n100 68\n150 64\nEOD\n",
  };
  for (const char* block : blocks) EXPECT_TRUE(contains(script, block)) << block;
  // The four matches above would still hold if a fifth block followed; this rules it out.
  EXPECT_FALSE(contains(script, "$rows5"));
}

TEST(ChartScript, LineStyleByMethodColourAndMarkerByCurve) {
  const std::string script = chartScript(twoPairs());
  struct Case {
    std::string element;
    const char* source;
  };
  // Colour and marker go with the curve: $rows1 and $rows2 share #1f77b4 and pt 6, $rows3 and
  // $rows4 share #ff7f0e and pt 4. The dash goes with the method. The data plots are notitle
  // because the key is made of separate keyentry lines, one per curve and one per method;
  // otherwise a curve of two stretches would be listed twice.
  const Case cases[] = {
      {"$rows1 using 1:2 with linespoints lw 1.5 dt (12,7) pi 1 lc rgb \"#1f77b4\" pt 6 ps 0.9 "
       "notitle",
       "flat earth dashed, first colour and marker"},
      {"$rows2 using 1:2 with linespoints lw 1.5 dt solid pi 1 lc rgb \"#1f77b4\" pt 6 ps 0.9 "
       "notitle",
       "residue series solid, same curve"},
      {"$rows3 using 1:2 with points lc rgb \"#ff7f0e\" pt 4 ps 0.9 notitle",
       "a single ray row is its marker alone, second colour and marker"},
      {"$rows4 using 1:2 with linespoints lw 1.5 dt solid pi 1 lc rgb \"#ff7f0e\" pt 4 ps 0.9 "
       "notitle",
       "residue series of the second curve"},
      {"keyentry with linespoints lw 1.5 lc rgb \"#1f77b4\" pt 6 ps 0.9 title \"f = 1 MHz, εᵣ = "
       "70, "
       "σ = 5 S/m, vertical, hₜ = 300 m, hᵣ = 10 m\"",
       "key of the first curve, from the run and heights of its rows"},
      {"keyentry with linespoints lw 1.5 lc rgb \"#ff7f0e\" pt 4 ps 0.9 title \"f = 1 MHz, εᵣ = "
       "70, "
       "σ = 5 S/m, vertical, hₜ = 300 m, hᵣ = 100 m\"",
       "key of the second curve"},
      {"keyentry with lines lw 1.5 lc rgb \"black\" dt solid title \"residue series (R)\"",
       "method key"},
      {"keyentry with lines lw 1.5 lc rgb \"black\" dt (12,7) title \"flat earth (F)\"",
       "method key"},
      {"keyentry with lines lw 1.5 lc rgb \"black\" dt (1,5) title \"rays (G)\"", "method key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_TRUE(contains(script, c.element)) << c.element;
  }
  // The runs' numbers are shown when they differ, which RunNumbersInTheKeyWhenRunsDiffer checks
  // from the other side.
  EXPECT_FALSE(contains(script, "run 1:")) << "one run: no run number in the key";
  EXPECT_FALSE(contains(script, "set output")) << "the SVG goes to gnuplot's standard output";
  EXPECT_TRUE(contains(script, "noenhanced")) << "no text is read as markup";
}

TEST(ChartScript, MethodKeyOnlyForTheMethodsMet) {
  // Two rows of one method make a curve with a line. The method's own key entry has to be there,
  // and those of the methods without rows must not be.
  const std::string script =
      chartScript({row(1, 1, 10.0, 10.0, ResultMethod::residue, 40.0, 77.0),
                   row(1, 1, 10.0, 10.0, ResultMethod::residue, 50.0, 75.0)});
  EXPECT_TRUE(contains(script, "title \"residue series (R)\""));
  EXPECT_FALSE(contains(script, "flat earth (F)"));
  EXPECT_FALSE(contains(script, "rays (G)"));
}

// Rows of a long table carry about a dozen markers, not one per row.
TEST(ChartScript, MarkerIntervalGrowsWithTheRows) {
  std::vector<ResultRow> rows;
  // One curve of 100 rows, 10 to 1000 km, all of one method and so one stretch.
  for (int i = 1; i <= 100; ++i)
    rows.push_back(row(1, 1, 10.0, 10.0, ResultMethod::residue, 10.0 * i, 100.0 - i));
  // 100 / 12 is 8.33, rounded down to 8. The blank after the 8 in the expected text keeps an
  // interval such as 80 from matching.
  EXPECT_TRUE(contains(chartScript(rows), "dt solid pi 8 ")) << "hand: 100 rows / 12 = 8";
}

TEST(ChartScript, RunNumbersInTheKeyWhenRunsDiffer) {
  // The pair number is 1 in both rows, so the run number has to keep the two curves apart.
  std::vector<ResultRow> rows = {row(1, 1, 10.0, 10.0, ResultMethod::residue, 40.0, 77.0),
                                 row(2, 1, 10.0, 10.0, ResultMethod::residue, 40.0, 70.0)};
  // row() fixes the frequency, polarisation and ground constants, so the second run's are set
  // afterwards. With IPOLRN 2 the key says horizontal, where the 1 from row() gives vertical.
  rows[1].FREQ = 10.0;
  rows[1].IPOLRN = 2;
  rows[1].EPSLON = 15.0;
  rows[1].SIGMA = 0.005;
  const std::string script = chartScript(rows);
  EXPECT_TRUE(contains(script,
                       "title \"run 1: f = 1 MHz, εᵣ = 70, σ = 5 S/m, vertical, hₜ = 10 m, "
                       "hᵣ = 10 m\""));
  EXPECT_TRUE(contains(script,
                       "title \"run 2: f = 10 MHz, εᵣ = 15, σ = 0.005 S/m, horizontal, "
                       "hₜ = 10 m, hᵣ = 10 m\""));
}

// A mixed path's curve: dash-dotted, "mixed path" in place of the ground
// constants, and a key line of text for each section, which gives its
// stretch from the transmitter (the last one runs on).
TEST(ChartScript, MixedPathCurveWithItsSections) {
  std::vector<ResultRow> rows = {row(1, 1, 0.0, 0.0, ResultMethod::mixedPath, 10.0, 72.0),
                                 row(1, 1, 0.0, 0.0, ResultMethod::mixedPath, 40.0, 57.0)};
  // The path is carried by each row, so both get the same one. Sections are numbered from 1, and
  // each holds a length in km, the permittivity and the conductivity.
  for (ResultRow& r : rows) {
    r.path.count = 3;
    r.path.sections(1) = {30.0, 15.0, 0.001};
    r.path.sections(2) = {50.0, 70.0, 5.0};
    r.path.sections(3) = {1.0, 15.0, 0.001};
  }
  const std::string script = chartScript(rows);
  // The key adds up the lengths: the first section covers 0 to 30 km, the second 30 to 30 + 50 =
  // 80 km. The third has length 1.0, which appears nowhere, since the last section is written as
  // "beyond 80 km". The joined text with its \\\n pieces also checks that the section lines follow
  // their curve directly and in order.
  const char* elements[] = {
      "$rows1 using 1:2 with linespoints lw 1.5 dt (16,5,2,5) pi 1 lc rgb \"#1f77b4\"",
      "title \"f = 1 MHz, mixed path, vertical, hₜ = 0 m, hᵣ = 0 m\", \\\n"
      "     keyentry with lines lt nodraw title \"    0-30 km: εᵣ = 15, σ = 0.001 S/m\", \\\n"
      "     keyentry with lines lt nodraw title \"    30-80 km: εᵣ = 70, σ = 5 S/m\", \\\n"
      "     keyentry with lines lt nodraw title \"    beyond 80 km: εᵣ = 15, σ = 0.001 S/m\"",
      "keyentry with lines lw 1.5 lc rgb \"black\" dt (16,5,2,5) title \"mixed path, Millington "
      "(M)\"",
  };
  for (const char* element : elements) EXPECT_TRUE(contains(script, element)) << element;
}

// A pair whose heights repeat those of the one before is still its own curve.
TEST(ChartScript, EqualHeightsOfTwoPairsMakeTwoCurves) {
  // Run, heights, distance and field are the same in both rows; the pair number alone differs. The
  // second colour on $rows2 shows that a second curve was begun, and "with points" follows from
  // its single row.
  const std::string script =
      chartScript({row(1, 1, 10.0, 10.0, ResultMethod::residue, 40.0, 77.0),
                   row(1, 2, 10.0, 10.0, ResultMethod::residue, 40.0, 77.0)});
  EXPECT_TRUE(contains(script, "$rows2 using 1:2 with points lc rgb \"#ff7f0e\""));
}

TEST(ChartScript, DistanceAxisSpansTheRowsWithTicsAtTwoAndFive) {
  struct Case {
    double lowest, highest;
    const char* want;
    const char* source;
  };
  // The range runs from the smallest to the largest distance, and the added tics are 2 and 5 times
  // powers of ten, both ends included. For 3.1278 to 100 km, 2 falls below the range and 200 above
  // it, which leaves 5, 20 and 50. When none is left, as from 12 to 18 km, the expected text is
  // the range by itself.
  const Case cases[] = {
      {10.0, 200.0, "set xrange [10:200]\nset xtics add (20, 50, 200)\n",
       "hand: 20, 50, 200 lie inside, 500 does not"},
      {3.1278, 100.0, "set xrange [3.1278:100]\nset xtics add (5, 20, 50)\n",
       "hand: 2 lies below the first row"},
      {1.0, 2000.0, "set xrange [1:2000]\nset xtics add (2, 5, 20, 50, 200, 500, 2000)\n",
       "hand: the last tic on the last row"},
      {12.0, 18.0, "set xrange [12:18]\n", "hand: no tic at 2 or 5 times a power of ten inside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Two rows are enough, as the axis depends on the smallest and the largest distance.
    const std::string script =
        chartScript({row(1, 1, 10.0, 10.0, ResultMethod::residue, c.lowest, 70.0),
                     row(1, 1, 10.0, 10.0, ResultMethod::residue, c.highest, 60.0)});
    EXPECT_TRUE(contains(script, c.want)) << c.want;
  }
}

TEST(ChartScript, OneDistanceLeavesTheAxisToGnuplot) {
  // With one row the lowest and highest distance are both 40 km, which would make a range of no
  // width.
  const std::string script =
      chartScript({row(1, 1, 10.0, 10.0, ResultMethod::residue, 40.0, 77.0)});
  EXPECT_FALSE(contains(script, "set xrange"));
}

TEST(ChartScript, ValuesThatAreNotFiniteAreLeftOut) {
  const double inf = std::numeric_limits<double>::infinity();
  // The finite row stands between the two others, so the test also shows that the order of the
  // rows is kept.
  const std::string script = chartScript(
      {row(1, 1, 10.0, 10.0, ResultMethod::rays, 5.0, -inf),
       row(1, 1, 10.0, 10.0, ResultMethod::rays, 6.0, 80.0),
       row(1, 1, 10.0, 10.0, ResultMethod::rays, 7.0, std::numeric_limits<double>::quiet_NaN())});
  // Minus infinity and NaN are both written as the word NaN, with their distances kept. gnuplot
  // takes such a point as undefined and draws nothing there, while the block still has three
  // lines.
  EXPECT_TRUE(contains(script, "$rows1 << EOD\n5 NaN\n6 80\n7 NaN\nEOD\n"));
}

TEST(ChartScript, NoRowsGiveEmptyAxesWithANote) {
  // An empty table still has to give a script that gnuplot can draw; GnuplotDrawsTheEmptyChart
  // below runs this same script.
  const std::string script = chartScript({});
  EXPECT_TRUE(contains(script, "set label 1 \"no result rows\""));
  EXPECT_TRUE(contains(script, "set xrange [1:1000]\nset yrange [0:100]\n"))
      << "gnuplot refuses a plot of NaN alone unless both ranges are set";
  EXPECT_TRUE(script.ends_with("plot NaN notitle\n"));
}

// Every byte but a letter, a digit or a blank as its octal escape, by hand
// from the bytes: '"' 042, '\' 134, '`' 140, '@' 100, '$' 044, '(' 050,
// ')' 051, ';' 073, UTF-8 'µ' C2 B5 = 302 265; a line end as \n, a tab
// (a control character) as '?' 077.
TEST(GnuplotString, EveryOtherByteAsItsOctalEscape) {
  struct Case {
    const char* text;
    const char* want;
  };
  // The backslashes in the wanted texts are doubled for C++: "\\042" is the four characters \042.
  // Escaping a digit can set off the next one: in "1.75" the point becomes \056, so the 7 after it
  // becomes \067, and so the 5 becomes \065. The first character that is neither escaped nor an
  // octal digit ends the chain, which is why the 10 in "9.0E10" stays as it is after the E.
  const Case cases[] = {
      {"Sea path 2", "\"Sea path 2\""},
      {"a\"b\\c", "\"a\\042b\\134c\""},
      {"`ls` @m $x", "\"\\140ls\\140 \\100m \\044x\""},
      {"system(\"x\");", "\"system\\050\\042x\\042\\051\\073\""},
      {"one\ntwo\tthree", "\"one\\ntwo\\077three\""},
      {"µV", "\"\\302\\265V\""},
      // Regression: gnuplot reads an octal digit after \NNN as a fourth
      // one, so that "-4" (\0554) came out as 'l'; such a digit is escaped.
      {"test-4S3 x-9 5", "\"test\\055\\064S3 x\\0559 5\""},
      // An octal digit after an escape is escaped too ('0' 060, '7' 067,
      // '5' 065), gnuplot reading "\0560" as one byte; 8, 9 and a letter
      // are not.
      {"9.0E10 1.75 2.8 a.b", "\"9\\056\\060E10 1\\056\\067\\065 2\\0568 a\\056b\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(gnuplotString(c.text), c.want);
  }
}

// The title, the user's or the usual one, with the normalisation of the
// fields under it, as README's "What the numbers mean" states it.
TEST(ChartScript, TitleWithTheNormalisationUnderIt) {
  // The title tests take the wording from the function, so it can change without touching them.
  // The constant is spelled out here and looked for in the README of the source tree as well:
  // whoever changes it has to change it in all three places.
  const std::string normalisation = fieldNormalisationText();
  EXPECT_NE(normalisation.find("E0² = 9.0E10 (µV/m)² at 1 km"), std::string::npos);
  const std::string readme = test::readFile(std::string(TERFLD_SOURCE_DIR) + "/README.md");
  EXPECT_NE(readme.find("E0² = 9.0E10 (µV/m)² at 1 km"), std::string::npos);
  // The title and the line under it are joined by a line end and quoted in one go. Quoting them
  // apart would give two strings, and gnuplotString's treatment of a digit depends on the byte
  // before it.
  EXPECT_TRUE(contains(chartScript(twoPairs()),
                       "\nset title " +
                           gnuplotString("Ground-wave field strength over a smooth spherical "
                                         "earth\n" + normalisation) +
                           "\n"));
  ChartOptions options;
  options.title = "Sea, 1 MHz";
  const std::string script = chartScript(twoPairs(), ChartTerminal::svg, options);
  EXPECT_TRUE(contains(script, "\nset title " + gnuplotString("Sea, 1 MHz\n" + normalisation)));
  // A title of the user's replaces the usual one; the normalisation stays under it.
  EXPECT_EQ(script.find("Ground-wave"), std::string::npos);
}

// Regression: a chart of POWER 5 said its fields were for the 1 kW source.
TEST(ChartScript, TheSubtitleNamesTheTransmitterPower) {
  // Drops the first and last character, the quotes that gnuplotString adds, so that a piece from
  // the middle of a title can be searched for. A piece must not begin with an octal digit: inside
  // the whole title that digit might follow an escape and be escaped itself, whereas here it comes
  // first and would not be.
  const auto quoted = [](const std::string& text) {  // as inside the title's quotes
    const std::string whole = gnuplotString(text);
    return whole.substr(1, whole.size() - 2);
  };
  std::vector<ResultRow> rows = twoPairs();
  // All rows have the same power, so the line can name it as one number.
  for (ResultRow& r : rows) r.POWER = 5.0;
  EXPECT_TRUE(contains(chartScript(rows),
                       quoted("earth\nfields for a transmitter of 5 kW, 1 kW normalised to "
                              "E0² = 9.0E10 (µV/m)² at 1 km")));
  // One row at 0.25 kW among rows at 5 kW is enough to make the single figure wrong, so the line
  // turns to the general wording.
  rows.front().POWER = 0.25;
  EXPECT_TRUE(contains(chartScript(rows), quoted("fields for each run's transmitter power")));
  // Rows whose POWER is left as row() makes it give a script with no power in kW.
  EXPECT_FALSE(contains(chartScript(twoPairs()), quoted(" kW")));
}

TEST(ChartScript, FieldRangeOfTheOptions) {
  ChartOptions options;
  // Lower end first, in dB. The numbers go into the script as short as they can be: 80.0 is
  // written 80.
  options.fieldRange_dB = std::array<double, 2>{-20.5, 80.0};
  EXPECT_TRUE(contains(chartScript(twoPairs(), ChartTerminal::svg, options),
                       "\nset yrange [-20.5:80]\n"));
  // Without rows the script sets a field range of its own, 0 to 100, so a range asked for has to
  // take its place and not just come before it.
  const std::string empty = chartScript({}, ChartTerminal::svg, options);
  EXPECT_TRUE(contains(empty, "\nset yrange [-20.5:80]\n"));
  EXPECT_FALSE(contains(empty, "set yrange [0:100]")) << "the range asked for, not the usual one";
  // With rows and no option the field axis is left to gnuplot's own scaling.
  EXPECT_FALSE(contains(chartScript(twoPairs()), "set yrange"));
}

// The sections of the mixed path of examples/mixed_path.deck end at 30 km
// and at 30 + 50 = 80 km: a vertical line at each, once however many curves
// have the path, and a key entry for them; a boundary beyond the rows'
// distances is left out.
TEST(ChartScript, MixedPathBoundariesAsVerticalLines) {
  std::vector<ResultRow> rows;
  // Two pairs over the same path: lines drawn per curve would come out twice.
  for (const int pair : {1, 2})
    for (const double D : {2.0, 100.0, 200.0}) {
      ResultRow r = row(1, pair, 0.0, 0.0, ResultMethod::mixedPath, D, 60.0);
      r.path.count = 3;
      r.path.sections(1) = {30.0, 15.0, 0.001};
      r.path.sections(2) = {50.0, 70.0, 5.0};
      r.path.sections(3) = {1.0, 15.0, 0.001};
      rows.push_back(r);
    }
  // In gnuplot "graph 0" and "graph 1" are the bottom and top of the plot area, so each line spans
  // the full height whatever the field range is.
  const std::string lines = "set arrow from 30, graph 0 to 30, graph 1 nohead back lw 1 dt (6,4) "
                            "lc rgb \"#505050\"\nset arrow from 80, graph 0 to 80, graph 1 nohead "
                            "back lw 1 dt (6,4) lc rgb \"#505050\"\n";
  const std::string script = chartScript(rows);
  EXPECT_TRUE(contains(script, lines)) << script.substr(0, 1500);
  // The search starts just behind the two expected lines, so a further arrow there, such as a
  // repeat for the second pair, is found.
  EXPECT_EQ(script.find("set arrow", script.find(lines) + lines.size()), std::string::npos);
  EXPECT_TRUE(contains(script, "title \"section boundary\""));
  // Pulls the distances 2, 100 and 200 km in to 2, 50 and 50. The boundary at 30 km still lies
  // among the rows, the one at 80 km no longer does.
  for (ResultRow& r : rows) r.D = std::min(r.D, 50.0);
  const std::string shorter = chartScript(rows);
  EXPECT_TRUE(contains(shorter, "set arrow from 30,"));
  EXPECT_FALSE(contains(shorter, "set arrow from 80,")) << "beyond the last row, at 50 km";
  EXPECT_FALSE(contains(chartScript(twoPairs()), "set arrow")) << "no mixed path, no line";
}

// A key in as many columns as fit, by the 8.5 pixels a character and 9
// characters beside it; rows beyond 8 add 25 pixels each to the height. By
// hand: the curves' titles here have 67 characters, 8.5 * 76 = 646 pixels,
// so one column in 1040.
TEST(ChartScript, KeyColumnsAndHeightGrowWithTheFamily) {
  struct Case {
    int curves;
    std::string_view height;
    std::string_view key;
    const char* source;
  };
  // The key needs one row per curve and one for the method. 6 + 1 = 7 rows stay within 8, and the
  // height stays 780. 40 + 1 = 41 rows are 33 too many: 33 * 25 = 825 and 780 + 825 = 1605.
  const Case cases[] = {
      {6, "1100,780", "maxcols 1 maxrows 7", "6 curves and the residue key: 7 rows"},
      {40, "1100,1605", "maxcols 1 maxrows 41", "41 rows: 33 more than 8, 825 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<ResultRow> rows;
    // A new run number for each row makes each row a curve of its own, and puts "run 1:" and so on
    // into the titles, which counts towards their width.
    for (int k = 1; k <= c.curves; ++k)
      rows.push_back(row(k, 1, 10.0, 10.0, ResultMethod::residue, 40.0, 77.0));
    const std::string script = chartScript(rows);
    EXPECT_TRUE(contains(script, "set terminal svg size " + std::string(c.height) + " "));
    // The line end closes the number, so that "maxrows 7" cannot match a longer one such as 70.
    EXPECT_TRUE(contains(script, " " + std::string(c.key) + "\n"));
  }
}

TEST(ChartKind, ByTheExtensionInAnyCase) {
  struct Case {
    const char* path;
    std::optional<ChartTerminal> want;
  };
  // What follows the last dot decides: "sea.svg.txt" is no chart, and the .png of a folder does
  // not count in "x.png/sea.svg". The dot is needed, so "svg" is no kind, but a name before it is
  // not, so ".png" is. The extension must match as a whole, which leaves out "svgz".
  const Case cases[] = {
      {"sea.svg", ChartTerminal::svg},     {"sea.SVG", ChartTerminal::svg},
      {"x.png/sea.svg", ChartTerminal::svg}, {"sea.png", ChartTerminal::png},
      {"sea.PnG", ChartTerminal::png},     {".png", ChartTerminal::png},
      {"sea.pdf", std::nullopt},           {"svg", std::nullopt},
      {"sea.svg.txt", std::nullopt},       {"sea.", std::nullopt},
      {"sea.svgz", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(chartKindOf(c.path), c.want);
  }
}

TEST(ChartScript, TheTerminalOfEachKind) {
  struct Case {
    ChartTerminal terminal;
    const char* line;
  };
  // The word "fixed" belongs to the SVG terminal alone; the two PNG terminals are given the same
  // size and font without it.
  const Case cases[] = {
      {ChartTerminal::svg, "\nset terminal svg size 1100,780 fixed noenhanced font \"sans,13\" "},
      {ChartTerminal::pngcairo, "\nset terminal pngcairo size 1100,780 noenhanced font \"sans,13\" "},
      {ChartTerminal::png, "\nset terminal png size 1100,780 noenhanced font \"sans,13\" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string script = chartScript(twoPairs(), c.terminal);
    EXPECT_TRUE(script.starts_with("set encoding utf8" + std::string(c.line))) << script.substr(0, 200);
    // "set encoding utf8" and its line end take 18 characters, so the first "set terminal" starts
    // at 18. Searching from 20 passes over it and finds a second one, if there is any.
    EXPECT_EQ(script.find("set terminal", 20), std::string::npos) << "one terminal";
  }
}

// ------------------------------------------------------------ running gnuplot

// PATH set for the duration of a test, and put back afterwards.
class PathOverride {
 public:
  // Both gnuplotOnPath and drawChart are to see the new PATH, so the object has to be made before
  // they are called and live until they return. It needs a name: an unnamed temporary would put
  // PATH back at the end of its own statement.
  explicit PathOverride(const std::string& path) : saved_(std::getenv("PATH")) {
    setenv("PATH", path.c_str(), 1);
  }
  ~PathOverride() {
    if (saved_)
      setenv("PATH", saved_->c_str(), 1);
    else
      unsetenv("PATH");
  }

 private:
  // A copy of the text, since the pointer from getenv may no longer be good once setenv has
  // changed the variable.
  std::optional<std::string> saved_;
};

// A file of the scratch folder opened for writing, as terfld opens the chart.
int openForWriting(const std::string& path) {
  // O_TRUNC empties an older file, so no rest of it can stay behind a shorter chart. O_CLOEXEC
  // closes this descriptor in a program started by exec; gnuplot has to be given the file as its
  // standard output. The result is negative on failure, which drawInto checks.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// Opens the file, lends the descriptor to drawChart and closes it afterwards, so the chart can be
// read back by name. A file that cannot be opened throws, so that trouble with the scratch folder
// is not taken for an outcome of gnuplot.
ChartOutcome drawInto(const std::string& script, const std::string& path) {
  const int fd = openForWriting(path);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  const ChartOutcome outcome = drawChart(script, fd);
  close(fd);
  return outcome;
}

TEST(DrawChart, GnuplotWritesAnSvgWithEveryCurveInTheKey) {
  // ASSERT and not EXPECT: without gnuplot the checks below would fail one after another and hide
  // the cause.
  ASSERT_TRUE(gnuplotOnPath()) << "tools/setup.sh installs gnuplot-nox";
  const test::ScratchDir dir;
  const ChartOutcome outcome = drawInto(chartScript(twoPairs()), dir.file("chart.svg"));
  EXPECT_EQ(outcome.kind, ChartOutcome::Kind::drawn) << outcome.detail;
  const std::string svg = test::readFile(dir.file("chart.svg"));
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 80);
  EXPECT_TRUE(contains(svg, "<svg"));
  // Checking the end as well as the start catches an output cut off halfway, which would still
  // begin like an SVG.
  EXPECT_TRUE(svg.ends_with("</svg>\n\n")) << "the SVG is complete, as gnuplot ends it";
  for (const char* label :
       {"f = 1 MHz, εᵣ = 70, σ = 5 S/m, vertical, hₜ = 300 m, hᵣ = 10 m",
        "f = 1 MHz, εᵣ = 70, σ = 5 S/m, vertical, hₜ = 300 m, hᵣ = 100 m", "residue series (R)",
        "flat earth (F)", "rays (G)", "distance (km)", "field strength (dB above 1 µV/m)"})
    EXPECT_TRUE(contains(svg, label)) << label;
}

// gnuplot-nox has both PNG terminals, and the cairo one is asked for first.
TEST(DrawChart, GnuplotWritesAPngWithEitherTerminal) {
  ASSERT_TRUE(gnuplotOnPath()) << "tools/setup.sh installs gnuplot-nox";
  EXPECT_EQ(pngTerminal(), ChartTerminal::pngcairo);
  for (const ChartTerminal terminal : {ChartTerminal::pngcairo, ChartTerminal::png}) {
    // A fresh folder for each terminal, so the second round cannot pass on the first round's
    // picture.
    const test::ScratchDir dir;
    const ChartOutcome outcome = drawInto(chartScript(twoPairs(), terminal), dir.file("chart.png"));
    EXPECT_EQ(outcome.kind, ChartOutcome::Kind::drawn) << outcome.detail;
    // The eight bytes that begin a PNG file. They hold no zero byte, so the comparison with a C
    // string covers all of them.
    EXPECT_TRUE(test::readFile(dir.file("chart.png")).starts_with("\x89PNG\r\n\x1a\n"));
  }
}

TEST(DrawChart, GnuplotDrawsTheEmptyChart) {
  ASSERT_TRUE(gnuplotOnPath()) << "tools/setup.sh installs gnuplot-nox";
  const test::ScratchDir dir;
  EXPECT_EQ(drawInto(chartScript({}), dir.file("chart.svg")).kind, ChartOutcome::Kind::drawn);
  EXPECT_TRUE(contains(test::readFile(dir.file("chart.svg")), "no result rows"));
}

// A stand-in gnuplot that records its arguments and standard input and
// writes a line to its standard output, which must be the chart file.
TEST(DrawChart, GnuplotGetsTheScriptOnStandardInputAndTheFileAsStandardOutput) {
  const test::ScratchDir dir;
  // The script writes one argument per line, so an extra argument would show as a second line. cat
  // reads to the end of the input, so it returns once drawChart has closed its end of the pipe.
  // The last argument, true, makes the file executable.
  test::writeFile(dir.file("gnuplot"),
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + dir.file("args") + "\ncat > " +
                      dir.file("stdin") + "\necho drawn\n",
                  true);
  const PathOverride path(dir.path() + ":/usr/bin:/bin");
  const std::string script = chartScript(twoPairs());
  EXPECT_EQ(drawInto(script, dir.file("chart.svg")).kind, ChartOutcome::Kind::drawn);
  EXPECT_EQ(test::readFile(dir.file("args")), "--default-settings\n")
      << "start-up files skipped; no file name on the command line";
  // The whole input is compared, so nothing may be added to the script or lost from it on the way.
  EXPECT_EQ(test::readFile(dir.file("stdin")), script);
  EXPECT_EQ(test::readFile(dir.file("chart.svg")), "drawn\n");
}

TEST(DrawChart, FailuresOfGnuplot) {
  struct Case {
    const char* body;
    ChartOutcome::Kind kind;
    int detail;
    const char* source;
  };
  const Case cases[] = {
      {"cat > /dev/null; exit 3", ChartOutcome::Kind::gnuplotFailed, 3, "its exit status"},
      {"kill -9 $$", ChartOutcome::Kind::gnuplotFailed, -9, "killed by a signal"},
      {"exit 0", ChartOutcome::Kind::scriptNotRead, 0,
       "ends well without reading: the script of a megabyte fills the pipe, and the write fails "
       "with EPIPE instead of a SIGPIPE that would end this program"},
  };
  const std::string big = chartScript({}) + std::string(1 << 20, '#');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const test::ScratchDir dir;
    test::writeFile(dir.file("gnuplot"), std::string("#!/bin/sh\n") + c.body + "\n", true);
    const PathOverride path(dir.path() + ":/usr/bin:/bin");
    const ChartOutcome outcome = drawInto(big, dir.file("chart.svg"));
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.detail, c.detail);
  }
  // The word struct is needed because a function has the same name. With a null new action,
  // sigaction just reports the present one, so the check itself changes nothing.
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  // Looked at after all three cases, so a handling left changed by any one of them without being
  // put back by a later one is noticed.
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "SIGPIPE is put back";
}

TEST(DrawChart, NoGnuplotOnThePath) {
  const test::ScratchDir dir;
  // PATH is the empty scratch folder alone, so an installed gnuplot cannot be found either.
  const PathOverride path(dir.path());
  EXPECT_FALSE(gnuplotOnPath());
  EXPECT_EQ(drawInto(chartScript({}), dir.file("chart.svg")).kind, ChartOutcome::Kind::noGnuplot);
}

TEST(GnuplotOnPath, OnlyAnExecutableFileCounts) {
  struct Case {
    const char* kind;
    bool want;
  };
  // The folder is made with mode 0755, so it has execute permission just as a program has; a test
  // of the permission alone would accept it.
  const Case cases[] = {{"executable", true}, {"plain", false}, {"folder", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const test::ScratchDir dir;
    const std::string file = dir.file("gnuplot");
    if (std::string(c.kind) == "folder") {
      mkdir(file.c_str(), 0755);
    } else {
      test::writeFile(file, "#!/bin/sh\n", std::string(c.kind) == "executable");
    }
    // The first entry does not exist, so the search has to go on to the next one instead of giving
    // up.
    const PathOverride path("/nonexistent:" + dir.path());
    EXPECT_EQ(gnuplotOnPath(), c.want);
  }
}

}  // namespace
}  // namespace terfld
