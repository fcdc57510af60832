// The result rows of the listing's tables, and the sink that takes a copy of
// each one for the outputs asked for on the command line (CSV, chart).
#pragma once

#include <functional>
#include <vector>

#include "common/types.h"

namespace terfld {

// The method of a row, by the letter of its table: flat-earth series (F),
// geometrical optics (G), residue series (R), and the mixed path's sums of
// these over its grounds (M).
enum class ResultMethod : char { flatEarth = 'F', rays = 'G', residue = 'R', mixedPath = 'M' };

// One section of a mixed path: its length (km) and its ground.
struct PathSection {
  double length_km = 0, EPSLON = 0, SIGMA = 0;
};

// The ground of a run as the deck's PATH gives it: up to six sections from
// the transmitter outward, the last one running on whatever length it
// states. No section: the homogeneous ground of EPSLON and SIGMA.
struct GroundPath {
  int4 count = 0;
  F1<PathSection, 6> sections;
};

// The levels of the deck's LEVEL (dB above 1 uV/m): for each, every table
// of a run ends with the distance where its field first falls to it.
struct ServiceLevels {
  int4 count = 0;
  F1<double, 20> levels;
};

// One printed row with the run and the height pair it belongs to.
struct ResultRow {
  int run = 0;        // 1 for the first run made (refused runs are not counted)
  int pair = 0;       // 1 for the first height pair of the run
  double FREQ = 0;    // MHz
  int4 IPOLRN = 0;    // as read: 1 vertical, anything else horizontal
  double EPSLON = 0;  // relative permittivity of the ground (of a mixed path: under the receiver)
  double SIGMA = 0;   // conductivity of the ground, S/m (likewise)
  double HRR = 0;     // receiver height as read, m
  double HTT = 0;     // transmitter height as read, m
  ResultMethod method = ResultMethod::residue;
  double D = 0;     // distance, km
  double E = 0;     // field strength, dB above 1 uV/m
  double loss = 0;  // basic transmission loss, dB
  double ANS = 0;     // surface refractivity of the run, N-units
  double HSCALE = 0;  // scale height of the refractivity profile, km
  GroundPath path{};  // the sections of a mixed path; none for a homogeneous ground
  double POWER = 0;   // transmitter power of the run, kW; 0 when not given (E is then unshifted)
};

// The field E (dB above 1 uV/m) of the source the fields stand for, for a
// transmitter of POWER kW: E + 10 log10(POWER / P0), P0 =
// normalisationPower_kW (1 kW); E as it is where no power is given (POWER 0).
double fieldWithPower_dB(const double& E, const double& POWER);

using ResultSink = std::function<void(const ResultRow&)>;

// Sends every later row to sink (none when it is empty) and counts runs
// from 1 again.
void setResultSink(ResultSink sink);

// A run is made with these parameters: the next rows belong to it, and
// its height pairs are counted from 1.
void beginResultRun(const double& FREQ, const int4& IPOLRN, const double& EPSLON,
                    const double& SIGMA, const double& ANS, const double& HSCALE,
                    const GroundPath& PATH = {});

// The transmitter power (kW) of the runs that follow on this thread, which
// shifts the field of every row printed (0: not given, no shift); the run
// and pair numbering go on as they were.
void setTransmitterPower(const double& POWER);
double transmitterPower();

// The ground under the receiver of the rows that follow, on a mixed path.
void setResultGround(const double& EPSLON, const double& SIGMA);

// The height pair whose table follows (heights as read, m).
void beginResultPair(const double& HRR, const double& HTT);

// Prints one row of a table, distance D (km), field E (dB above 1 uV/m, for
// the normalisation's transmitter) and loss (dB), and hands it to the sink;
// with a transmitter power the field printed and handed on is E shifted by
// powerShift_dB, the loss as it is. A field or loss that is not a finite
// number is no row: one line says instead that the method failed at D, and
// the result false tells the caller to end its table there.
[[nodiscard]] bool printResultRow(ResultMethod method, const double& D, const double& E,
                                  const double& loss);

// The lines printed since the last beginResultPair: rows, and lines that say
// a method failed or that distances have no row.
int tableLinesOfPair();

// The distances of a table: DMIN, then each one DSTEP further (added when
// LOGLIN is 0, a factor otherwise), the last one DMAX itself. The run check
// makes sure that the step advances and that the count is bounded; a step
// that would not advance ends the list all the same.
std::vector<double> tableDistances(const double& DMIN, const double& DSTEP, const double& DMAX,
                                   const int4& LOGLIN);

// One distance of a table as a method made it: its row (field E, dB above
// 1 uV/m, and loss, dB), or, when leftOut names why, no row; a distance that
// another method covers (the near zone's last one, where the residue series
// takes over) has neither.
struct TableEntry {
  double D = 0, E = 0, loss = 0;
  const char* leftOut = nullptr;
  bool covered = false;
  bool isRow() const { return leftOut == nullptr && !covered; }
  // At the distance where the residue series takes over, that series gives
  // what this method leaves out.
  void coverByResidueSeries() {
    if (leftOut == nullptr) return;
    leftOut = nullptr;
    covered = true;
  }
};

// Whether any of the entries is a row.
bool anyRow(const std::vector<TableEntry>& entries);

// Prints the entries of one method in order: its rows, and, when the run
// asks for every method (reportLeftOut), a line for each run of distances
// left out; a run that asks for one kind of method alone gets its rows
// where that method holds, and no line for the rest. False when the table
// ends at a row that is not a number (printResultRow).
bool printTableEntries(ResultMethod method, const std::vector<TableEntry>& entries,
                       bool reportLeftOut = true);

// Distances of a table that get no row because no method gives a field
// there, gathered in order: one line names each run of them with the same
// reason, when the next row comes, the reason changes or the table ends.
// Every distance counts toward the deck's outcome (noteRowsLeftOut).
class RowsLeftOut {
 public:
  void add(const double& D, const char* reason);
  void flush();

 private:
  const char* reason_ = nullptr;
  double first_ = 0, last_ = 0;
  long count_ = 0;
};

// For the rows made on one thread and handed on in listing order by another:
// whether this thread's rows go anywhere (a sink, or rows kept); from now on
// keeping them in rows instead (none: to the sink again; gives where they
// went before); handing rows on as if they were made here; and the run and
// pair numbering of the rows.
bool resultRowsWanted();
std::vector<ResultRow>* keepResultRowsIn(std::vector<ResultRow>* rows);
void passResultRows(const std::vector<ResultRow>& rows);
const ResultRow& resultRowContext();
void setResultRowContext(const ResultRow& row);

// "vertical" for IPOLRN 1, "horizontal" for any other value, as the ground
// term of a run treats it.
const char* polarisationName(const int4& IPOLRN);

}  // namespace terfld
