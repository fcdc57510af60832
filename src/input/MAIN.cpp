#include <array>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "driver/workers.h"
#include "listing/listing.h"
#include "listing/results.h"
#include "input/input.h"
#include "input/reader.h"

namespace terfld {

const Layout UNRECOGNISED_KEY{R"L(("0*** UNRECOGNISED KEY", 2X, A8, "IN INPUT.RECORD READS:"))L"};
const Layout MISPLACED_NUMBER{R"L(("0***MISPLACED NUMBER", 1P, G10.3, "IN INPUT.RECORD READS:"))L"};
const Layout NUMBER_IN_ERROR{R"L(("0***NUMBER IN ERROR AFTER KEY ", A4, ".RECORD READS:"))L"};
// The same where the reader knows what is wrong with the value.
const Layout NUMBER_IN_ERROR_BECAUSE{
    R"L(("0***NUMBER IN ERROR AFTER KEY ", A4, " (", A, ").RECORD READS:"))L"};
// Values set after the last GO (or in a deck without GO) that no run used.
const Layout VALUES_NOT_RUN{R"L(("0*** VALUES AFTER THE LAST GO WERE NOT RUN"))L"};
const Layout ERROR_COUNT{R"L(("***", I8, "ERRORS FOUND IN INPUT -PROGRAM NOT RUN"))L"};
// A plain listing whose run a fatal iteration limit ended (the limit's own
// message prints from print level 1 up).
const Layout RUN_ENDED_AT_LIMIT{
    R"L(("0*** RUN ENDED AT AN ITERATION LIMIT: THE TABLE IS INCOMPLETE. IDEBUG 1 PRINTS THE LIMIT REACHED"))L"};

namespace {

using Key = std::array<char, 8>;

struct MAIN_SAVE {  // the parameter store: set by the deck, kept from run to run
  int4 IDEBUG = 0, IPOLRN = 1, LOGLIN = 0, JHT = 1, IG = 0;
  double FREQ = 1.0, EPSLON = 70.0, SIGMA = 5.0, DMIN = 10.0, DSTEP = 10.0, DMAX = 200.0,
         ANS = 315.0, HSCALE = 7.35;
  F1<double, 20> HRR = oneHeight(100.0), HTT = oneHeight(50.0);  // heights, m
  int4 JR = 1, JT = 1;  // counts of HRR and HTT
  GroundPath PATH;      // the sections of a mixed path; none: the ground of EPSLON, SIGMA
  std::optional<double> POWER;  // transmitter power, kW; none until POWER is read
  ServiceLevels LEVELS;         // the levels of LEVEL, dB above 1 uV/m; none at the start
  Key KEY{};            // the current key
  int4 NERR = 0;        // input errors so far; never reset
  int runsNotMade = 0;  // GO records refused so far
  bool valuesSinceGo = false;  // a keyword has set (or tried to set) a value since the last GO

  static F1<double, 20> oneHeight(double h) {
    F1<double, 20> list;
    list(1) = h;
    return list;
  }
};
thread_local MAIN_SAVE store;  // per thread, like the shared areas

// The keywords of the parameter store, each exactly eight characters. The
// first five name the integer parameters, the next eight the real ones;
// HRR and HTT are recognised before this table is searched.
const std::array<std::string_view, 15> KEYTAB{
    "IDEBUG  ", "IPOLRN  ", "LOGLIN  ", "JHT     ", "IG      ", "FREQ    ", "EPSLON  ", "SIGMA   ",
    "DMIN    ", "DSTEP   ", "DMAX    ", "ANS     ", "HSCALE  ", "HRR     ", "HTT     "};
constexpr std::array<int4 MAIN_SAVE::*, 5> INTEGER_PARAMETERS{
    &MAIN_SAVE::IDEBUG, &MAIN_SAVE::IPOLRN, &MAIN_SAVE::LOGLIN, &MAIN_SAVE::JHT, &MAIN_SAVE::IG};
constexpr std::array<double MAIN_SAVE::*, 8> REAL_PARAMETERS{
    &MAIN_SAVE::FREQ, &MAIN_SAVE::EPSLON, &MAIN_SAVE::SIGMA, &MAIN_SAVE::DMIN,
    &MAIN_SAVE::DSTEP, &MAIN_SAVE::DMAX, &MAIN_SAVE::ANS, &MAIN_SAVE::HSCALE};

std::string_view keyText() { return std::string_view(store.KEY.data(), store.KEY.size()); }

// The whole token must be the name: the key is compared blank-padded.
bool keyIs(std::string_view name) {
  const std::string_view key = keyText();
  return key.substr(0, name.size()) == name &&
         key.find_first_not_of(' ', name.size()) == std::string_view::npos;
}

// One input error: its message has been printed; the record follows, with
// the marker where reading stands, or where the number at fault ended.
void countError(const ReadingPlace& place) {
  ECHREC(place);
  store.NERR = store.NERR + 1;
}
void countError() { countError(readingPlace()); }

void reportNumberInError() {
  WRITE(NUMBER_IN_ERROR, keyText().substr(0, 4));
  countError();
}

// A value in error whose fault the message names, with the record and
// marker of the place where the value's number ended.
void reportNumberInError(std::string_view reason, const ReadingPlace& place) {
  WRITE(NUMBER_IN_ERROR_BECAUSE, keyText().substr(0, 4), reason);
  countError(place);
}

// The message of a list that RDLIST ended with status IST (not 0): more
// values than the list holds is named; for the others the marker shows
// where the number or the range went wrong.
void reportListError(const int4& IST, std::string_view tooMany) {
  if (IST == 2) return reportNumberInError(tooMany, listFaultPlace());
  WRITE(NUMBER_IN_ERROR, keyText().substr(0, 4));
  countError(listFaultPlace());
}

// A number stands where a key belongs: it is read (0.0 when malformed)
// to show it in the message.
void skipMisplacedNumber() {
  double scratch;
  int4 IST;
  RDREAL(scratch, IST);
  WRITE(MISPLACED_NUMBER, scratch);
  countError();
}

// POWER: the transmitter's radiated power in kW, checked at GO like the
// other values. Like them it is not stored after an input error.
void readPower() {
  if (store.NERR > 0) return;
  double POWER;
  int4 IST;
  RDREAL(POWER, IST);
  if (IST != 0) return reportNumberInError();
  store.POWER = POWER;
}

// LEVEL: up to 20 field strengths (dB above 1 uV/m), read like a height
// list; every table of a later run ends with where its field first falls to
// each. An empty list (LEVEL followed by a keyword) asks for none.
void readLevels() {
  ServiceLevels levels;
  int4 IST;
  RDLIST(levels.levels, 20, levels.count, IST, true);
  if (IST != 0) return reportListError(IST, "AT MOST 20 LEVELS");
  for (int4 k = 1; k <= levels.count; ++k)
    if (!std::isfinite(levels.levels(k))) return reportNumberInError();
  if (store.NERR == 0) store.LEVELS = levels;
}

void readHeights(F1<double, 20>& heights, int4& count) {
  int4 IST;
  RDLIST(heights, 20, count, IST, true);
  if (IST != 0) reportListError(IST, "AT MOST 20 HEIGHTS");
}

// The runs of a deck on the threads of --jobs. The reader goes on with the
// deck while runs compute; what it prints between runs, and each run's
// listing and rows, are emitted in the order of the deck. A run that ends at
// a fatal limit ends the program there, as it does in line: nothing after
// its listing is emitted, and the program's end is made from the deck as it
// stood at that run's GO.
// What the end of the program makes of the deck read so far: its print
// level, its input errors, its runs not made and its records cut.
struct DeckSoFar {
  int4 IDEBUG = 0, NERR = 0;
  int runsNotMade = 0;
  std::size_t recordsCut = 0;
  bool valuesNotRun = false;
};

DeckSoFar deckSoFar() {
  return {store.IDEBUG, store.NERR, store.runsNotMade, recordsCutAtColumn80().size(),
          store.valuesSinceGo};
}

class DeckRuns {
 public:

  DeckRuns() : firstRun_(resultRowContext().run), rowsWanted_(resultRowsWanted()) {
    openReaderPart();
  }

  // A run of the parameters in s, over the ground EPSLON, SIGMA or s.PATH,
  // on the next free thread.
  void run(const MAIN_SAVE& s, double EPSLON, double SIGMA) {
    auto part = std::make_shared<Part>();
    part->listing.handover = &part->handover;
    part->atGo = deckSoFar();
    ResultRow context = resultRowContext();
    context.run = firstRun_ + runsMade_++;
    parts_.push_back(part);
    submitJob([part, s, EPSLON, SIGMA, context, discarded = listingDiscarded(),
               rows = rowsWanted_, shared = shared_] {
      if (!shared->cancelled) compute(*part, s, EPSLON, SIGMA, context, discarded, rows);
      const std::lock_guard<std::mutex> hold(shared->mutex);
      part->done = true;
      shared->changed.notify_all();
    });
    openReaderPart();
    // A few runs at most wait to be emitted, so that the listing flows and
    // a deck of many runs holds little.
    while (parts_.size() > static_cast<std::size_t>(4 * jobs())) emitFirst();
  }

  // Everything in order; the state at the GO of the run that failed, if one
  // did (the parts after it are given up).
  std::optional<DeckSoFar> finish() {
    collectListingInto(nullptr);
    while (!parts_.empty()) {
      if (const std::optional<DeckSoFar> failed = emitFirst()) {
        cancelTheRest();
        return failed;
      }
    }
    return std::nullopt;
  }

 private:
  struct Part {  // what the reader printed, or one run
    ListingPiece listing;
    ListingHandover handover;  // a run's: it writes to the stream once its place has come
    std::vector<ResultRow> rows;
    std::exception_ptr failure;
    DeckSoFar atGo;
    bool done = false;
  };
  struct Shared {  // with the jobs, which may outlive the reader
    std::mutex mutex;
    std::condition_variable changed;
    bool cancelled = false;
  };

  static void compute(Part& part, MAIN_SAVE s, double EPSLON, double SIGMA,
                      const ResultRow& context, bool discarded, bool rows) {
    const ListingTo target(part.listing, rows ? &part.rows : nullptr, context, discarded);
    try {
      TERFLD(s.IDEBUG, s.IG, s.IPOLRN, s.LOGLIN, s.FREQ, EPSLON, SIGMA, s.DMIN, s.DSTEP, s.DMAX,
             s.JR, s.JT, s.JHT, s.HRR, s.HTT, s.ANS, s.HSCALE, s.PATH, s.LEVELS);
    } catch (...) {
      part.failure = std::current_exception();
    }
  }

  // The reader prints into a part of its own until the next GO.
  void openReaderPart() {
    auto part = std::make_shared<Part>();
    part->done = true;
    collectListingInto(&part->listing);
    parts_.push_back(std::move(part));
  }

  // Emits the first part (never the reader's current one) to the listing
  // stream: a run writes the rest of its listing there itself while the
  // reader waits for it, so that a run's listing is never held whole. The
  // state at its GO when it is a run that failed.
  std::optional<DeckSoFar> emitFirst() {
    const std::shared_ptr<Part> part = parts_.front();
    parts_.pop_front();
    const bool run = part->listing.handover != nullptr;
    if (run) handListingStream(part->listing);
    waitFor(*part);
    if (run) takeListingStreamBack(part->listing);
    ListingPiece* const reading = collectListingInto(nullptr);
    appendListingPiece(part->listing);
    passResultRows(part->rows);
    collectListingInto(reading);
    if (part->failure) return part->atGo;
    return std::nullopt;
  }

  // Waits until the part is done. The reader computes no run itself, so that
  // it hands the stream on as soon as a part is done: while it computed a run
  // of its own, the runs after the one whose place had come were finished
  // and kept whole, some 15 MB of listing at once for a deck of 32 runs of
  // 100 pairs, each page of it a fault.
  void waitFor(const Part& part) {
    std::unique_lock<std::mutex> hold(shared_->mutex);
    shared_->changed.wait(hold, [&part] { return part.done; });
  }

  // Runs not yet started do nothing; the program waits for those under way
  // (they use its layouts and tables, which must outlive them).
  void cancelTheRest() {
    {
      const std::lock_guard<std::mutex> hold(shared_->mutex);
      shared_->cancelled = true;
    }
    for (const std::shared_ptr<Part>& part : parts_) waitFor(*part);
    parts_.clear();
  }

  std::deque<std::shared_ptr<Part>> parts_;  // in deck order; the last is the reader's
  const int firstRun_;
  int runsMade_ = 0;
  const bool rowsWanted_;
  const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

thread_local DeckRuns* deckRuns = nullptr;  // set by MAIN under --jobs

// PATH: sections of three numbers each, their length (km), relative
// permittivity and conductivity (S/m), at most six. A count that is not a
// multiple of three, or a section that the run could not use (see
// pathFault), is an input error, like a list cut short; the message names
// the fault, and the marker stands where the number at fault ended (for a
// count short of a section, the last number). Such a list is not stored,
// and the path stays what it was. An empty list (PATH followed by a
// keyword) returns to the ground of EPSLON and SIGMA.
void readPath() {
  F1<double, 20> list;
  int4 count;
  int4 IST;
  RDLIST(list, 18, count, IST, true);
  if (IST != 0) return reportListError(IST, "PATH HAS AT MOST 6 SECTIONS");
  if (count % 3 != 0)
    return reportNumberInError("PATH NEEDS LENGTH, EPSLON, SIGMA FOR EACH SECTION",
                               listValuePlace(count));
  GroundPath path;
  path.count = count / 3;
  for (int4 k = 1; k <= path.count; ++k)
    path.sections(k) = {list(3 * k - 2), list(3 * k - 1), list(3 * k)};
  if (const PathFault fault = pathFault(path); !fault.reason.empty())
    return reportNumberInError(fault.reason, listValuePlace(fault.value));
  store.PATH = path;
}

// A run with the parameters in force, unless the driver refuses them or an
// input error has been met: from the first error on, the values of later
// keywords are not stored, so the run would not be the one the deck asks
// for. A path of one section is the homogeneous run over its ground, and the
// run check looks at the ground a run uses: over a path, the first
// section's, then the others' for what depends on the frequency and the
// heights (the rest of each section passed its check when the path was
// read). A fatal limit inside the run ends the program: ProgramStop reaches
// MAIN.
void startRun() {
  MAIN_SAVE& s = store;
  const auto [EPSLON, SIGMA] = runGround(s.PATH, s.EPSLON, s.SIGMA);
  s.valuesSinceGo = false;
  if ((s.NERR > 0 && refuseRunAfterInputErrors(s.NERR)) ||
      refuseGo(s.IDEBUG, s.IG, s.IPOLRN, s.LOGLIN, s.FREQ, s.EPSLON, s.SIGMA, s.DMIN, s.DSTEP,
               s.DMAX, s.JR, s.JT, s.JHT, s.HRR, s.HTT, s.ANS, s.HSCALE, s.PATH, s.POWER)) {
    s.runsNotMade = s.runsNotMade + 1;
    return;
  }
  setTransmitterPower(s.POWER.value_or(0.0));
  raiseDminToTwoWavelengths(s.FREQ, s.DMIN);
  if (deckRuns != nullptr) return deckRuns->run(s, EPSLON, SIGMA);
  TERFLD(s.IDEBUG, s.IG, s.IPOLRN, s.LOGLIN, s.FREQ, EPSLON, SIGMA, s.DMIN, s.DSTEP, s.DMAX, s.JR,
         s.JT, s.JHT, s.HRR, s.HTT, s.ANS, s.HSCALE, s.PATH, s.LEVELS);
}

// A keyword of KEYTAB takes its value, unless an error has been met: from
// then on values are read and checked but no longer stored, so that a run
// never rests on values the deck did not set as written (and no GO after
// an error makes a run). IPOLRN takes 1 (vertical) or 2 (horizontal) only.
void setParameter(std::size_t k) {
  int4 IST;
  if (k < INTEGER_PARAMETERS.size()) {
    int4& parameter = store.*INTEGER_PARAMETERS[k];
    int4 value;
    RDINT(value, IST);
    if (IST == 0 && &parameter == &store.IPOLRN && value != 1 && value != 2)
      return reportNumberInError("IPOLRN IS 1, VERTICAL, OR 2, HORIZONTAL", readingPlace());
    if (store.NERR == 0) parameter = value;
  } else {
    double value;
    RDREAL(value, IST);
    if (store.NERR == 0) store.*REAL_PARAMETERS[k - INTEGER_PARAMETERS.size()] = value;
  }
  if (IST != 0) reportNumberInError();
}

// One key of the deck; false when the program ends (STOP, end of input).
bool obeyKey() {
  int4 IST;
  RDKEY(store.KEY, IST);
  if (IST == 1) {
    skipMisplacedNumber();
  } else if (IST == 2 || keyIs("STOP")) {
    return false;
  } else if (keyIs("HRR")) {
    store.valuesSinceGo = true;
    readHeights(store.HRR, store.JR);
  } else if (keyIs("HTT")) {
    store.valuesSinceGo = true;
    readHeights(store.HTT, store.JT);
  } else if (keyIs("PATH")) {
    store.valuesSinceGo = true;
    readPath();
  } else if (keyIs("POWER")) {
    readPower();
  } else if (keyIs("LEVEL")) {
    store.valuesSinceGo = true;
    readLevels();
  } else if (keyIs("GO")) {
    startRun();
  } else {
    std::size_t k = 0;
    while (k < KEYTAB.size() && KEYTAB[k] != keyText()) ++k;
    if (k == KEYTAB.size()) {
      WRITE(UNRECOGNISED_KEY, keyText());
      countError();
    } else {
      store.valuesSinceGo = true;
      setParameter(k);
    }
  }
  return true;
}

// "1 run", "2 runs".
std::string counted(std::int64_t n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

}  // namespace

// MAIN: the parameter store starts from its defaults. Keys are obeyed until
// STOP, the end of the input or a fatal limit of a run; every one of these
// ends the listing the same way, with the error count when errors were found.
DeckOutcome MAIN() {
  store = MAIN_SAVE{};
  static_cast<void>(takeRowsLeftOut());
  std::optional<DeckRuns> runs;
  if (jobs() > 1) runs.emplace();
  deckRuns = runs ? &*runs : nullptr;
  std::optional<DeckSoFar> stopped;  // the deck where a fatal limit ended a run
  try {
    while (obeyKey()) {
    }
  } catch (const ProgramStop&) {
    stopped = deckSoFar();
  }
  deckRuns = nullptr;
  if (runs) stopped = runs->finish();
  const DeckSoFar end = stopped ? *stopped : deckSoFar();
  DeckOutcome outcome;
  if (stopped) {
    // The routine that reached the limit printed its message only from print
    // level 1 up; a plain listing still says why its table is cut short.
    if (end.IDEBUG == 0) WRITE(RUN_ENDED_AT_LIMIT);
    outcome.endedAtIterationLimit = true;
  }
  if (end.valuesNotRun) WRITE(VALUES_NOT_RUN);
  if (end.NERR > 0) WRITE(ERROR_COUNT, end.NERR);
  endListing();
  outcome.valuesNotRun = end.valuesNotRun;
  outcome.inputErrors = end.NERR;
  outcome.runsNotMade = end.runsNotMade;
  outcome.rowsLeftOut = takeRowsLeftOut();
  const std::vector<std::int64_t>& cut = recordsCutAtColumn80();
  outcome.recordsCut.assign(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(end.recordsCut));
  return outcome;
}

int exitStatus(const DeckOutcome& outcome) {
  const bool clean = outcome.inputErrors == 0 && outcome.runsNotMade == 0 &&
                     outcome.rowsLeftOut == 0 && !outcome.valuesNotRun &&
                     !outcome.endedAtIterationLimit && outcome.recordsCut.empty();
  return clean ? 0 : 1;
}

// The listing shows the input errors, the refusals and the iteration limit;
// the records cut at column 80 only the warnings before this line name.
std::string outcomeSummary(const DeckOutcome& outcome) {
  std::vector<std::string> parts;
  if (outcome.inputErrors > 0) parts.push_back(counted(outcome.inputErrors, "input error"));
  if (outcome.runsNotMade > 0) parts.push_back(counted(outcome.runsNotMade, "run") + " not made");
  if (outcome.rowsLeftOut > 0) parts.push_back(counted(outcome.rowsLeftOut, "row") + " left out");
  if (outcome.endedAtIterationLimit) parts.push_back("a run ended at an iteration limit");
  if (outcome.valuesNotRun) parts.push_back("values after the last GO not run");
  const bool inListing = !parts.empty();
  const std::int64_t cut = static_cast<std::int64_t>(outcome.recordsCut.size());
  if (cut > 0) parts.push_back(counted(cut, "record") + " cut at column 80");
  if (parts.empty()) return "";
  std::string summary = "terfld: " + parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) summary += ", " + parts[i];
  const char* where = !inListing ? "the warnings above"
                      : cut == 0 ? "the listing"
                                 : "the listing and the warnings above";
  return summary + "; see " + where;
}

std::string cutRecordWarning(std::int64_t record) {
  return "terfld: warning: record " + std::to_string(record) +
         " is longer than 80 columns; columns 81 on were ignored";
}

}  // namespace terfld
