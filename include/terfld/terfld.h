// terfld: the ground-wave field strength of a transmitter against distance
// over a smooth, homogeneous, spherical earth with an exponential atmosphere.
//
// compute() makes one run, as a GO record of a deck with these values, and
// returns its tables; runDeck() runs a whole deck as the terfld command does
// and returns its listing. Both may be called from several threads at once:
// each thread has its own working storage, and a run on one thread never
// sees another's.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace terfld {

// One section of a mixed path, as the deck's PATH gives it: its length (km)
// from where the one before it ends, and its ground.
struct GroundSection {
  double length_km, epsilon, sigma_S_per_m;
};

// One run: the keywords of a deck, with the deck's defaults.
struct Parameters {
  double freq_MHz = 1.0, epsilon = 70.0, sigma_S_per_m = 5.0;
  double dmin_km = 10.0, dstep = 10.0, dmax_km = 200.0;
  double refractivity_N = 315.0, scaleHeight_km = 7.35;
  std::vector<double> receiverHeights_m{100.0}, transmitterHeights_m{50.0};
  int polarisation = 1, logLin = 0, heightPairs = 1, methods = 0;  // IPOLRN, LOGLIN, JHT, IG
  // PATH: at most six sections from the transmitter outward, the last one
  // running on whatever length it states. Two or more make a mixed path
  // (epsilon and sigma_S_per_m are then not used), one the homogeneous run
  // over its ground; none (the default) the ground of epsilon, sigma_S_per_m.
  std::vector<GroundSection> path;
  // POWER: the transmitter's radiated power, kW, which shifts every field by
  // 10 log10(power_kW / 1 kW) dB; 0 when not given (the fields of the
  // program's normalisation, a short vertical monopole radiating 1 kW).
  double power_kW = 0.0;
  // An explicit list of distances (km), in place of dmin_km, dstep and
  // dmax_km: each table then holds one row per distance, in the order
  // given, the rows of a Link of its pair (at a hand-over distance the
  // residue series' row; where no method asked for holds, the method '-'
  // and NaN). Empty (the default): the table of dmin_km, dstep, dmax_km.
  std::vector<double> distances_km;
};

// One row of a table: the method ('F' flat-earth series, 'G' geometrical
// optics, 'R' residue series), the distance (km), the field strength (dB
// above 1 uV/m) and the basic transmission loss (dB).
struct Row {
  char method;
  double distance_km, field_dBuV_per_m, loss_dB;
};

// The table of one height pair (heights as given, m), its rows in the order
// the listing prints them.
struct Table {
  double receiverHeight_m, transmitterHeight_m;
  std::vector<Row> rows;
};

// The tables of a run, one per height pair in the listing's order. message
// says why the run ended early (an iteration limit), and is empty otherwise.
struct Result {
  std::vector<Table> tables;
  std::string message;
};

// Thrown by compute() and runDeck() when the flag they watch is set: the
// call stopped at its next print, row, height pair or run, and gives
// nothing of what it made.
struct Cancelled : std::runtime_error {
  Cancelled() : std::runtime_error("terfld: the call was cancelled") {}
};

// One run, as a GO record with these values: the first distance is raised
// to two wavelengths when it is not larger. Parameters that the run check
// refuses throw std::invalid_argument, whose what() is the refusal text; so
// do more than 20 heights in a list, a path of more than six sections or
// with a section the deck's PATH would not take, and a power_kW other than 0
// that is not a finite number above 0. Prints nothing. Another thread may
// stop the call by setting *cancel (which it must keep alive until the call
// returns): the call then throws Cancelled within one row's or one record's
// work.
Result compute(const Parameters&, const std::atomic<bool>* cancel = nullptr);

// The listing of a whole deck and the exit status the terfld command gives
// for it.
struct DeckResult {
  std::string listing;
  int exitStatus;
};
// *cancel, when given, stops the deck as it stops compute().
DeckResult runDeck(std::string_view deck, const std::atomic<bool>* cancel = nullptr);

// The values of a prepared link: one transmitter and one receiver over a
// ground or a mixed path, at one frequency and polarisation in one
// atmosphere, with the methods a deck's IG asks for.
struct LinkParameters {
  double freq_MHz = 1.0, epsilon = 70.0, sigma_S_per_m = 5.0;
  std::vector<GroundSection> path;  // two or more sections: a mixed path, as Parameters.path
  int polarisation = 1;             // IPOLRN: 1 vertical, 2 horizontal
  double refractivity_N = 315.0, scaleHeight_km = 7.35;
  double receiverHeight_m = 100.0, transmitterHeight_m = 50.0;
  int methods = 0;                  // IG: 0 all, positive the near zone, negative the residue series
  double power_kW = 0.0;            // POWER, as Parameters::power_kW; 0: not given
};

// A prepared link: the modes of each ground found once, at construction,
// then the field at any distances, any count, any order, with no further
// search. A row is the row that a deck's table over the same ground and
// heights prints at that distance, bit for bit (at the distance where the
// residue series takes over, which a table prints once for each method, the
// residue series' row); a mixed path's rows have the method 'M'. Where no
// method asked for holds (also at a distance not above 0 km, or not a
// number) the row has the method '-' and a field and loss that are not a
// number. A fatal iteration limit of the method, in the making or in a call,
// throws std::runtime_error naming it; nothing is printed. Immutable once
// built: any number of threads may evaluate one link at the same time, each
// on its own working storage.
class Link {
 public:
  // Throws std::invalid_argument with the refusal line where a deck's run
  // check would refuse these values.
  explicit Link(const LinkParameters& parameters);

  Row field(double distance_km) const;
  std::vector<Row> fields(const double* distances_km, std::size_t count) const;
  std::vector<Row> fields(const std::vector<double>& distances_km) const;

  // Where the field first falls to the level (dB above 1 uV/m), going out
  // from the transmitter between from_km and to_km, to 1 m: the first
  // distance at which the field is at or below the level after being above
  // it. None when the field stays above the level out to to_km; from_km
  // itself when it is at or below the level there already (belowFromStart
  // says so). A mixed path's recovery can make the field rise above the
  // level again: levelCrossings_km gives every crossing, down or up. Both
  // throw std::invalid_argument unless from_km is above 0 and to_km finite.
  struct ServiceDistance {
    std::optional<double> distance_km;
    bool belowFromStart = false;
  };
  ServiceDistance serviceDistance(double level_dBuV_per_m, double from_km, double to_km) const;
  std::vector<double> levelCrossings_km(double level_dBuV_per_m, double from_km,
                                        double to_km) const;

  // The shortest distance (km) of a table at the link's frequency (two
  // wavelengths), the start of a search by default.
  double shortestDistance_km() const;

  struct State;

 private:
  std::shared_ptr<const State> state_;
};

}  // namespace terfld

