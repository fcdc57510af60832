// terfld: the ground-wave field strength of a transmitter against distance
// over a smooth, homogeneous, spherical earth with an exponential atmosphere.
//
// compute() makes one run, as a GO record of a deck with these values, and
// returns its tables; runDeck() runs a whole deck as the terfld command does
// and returns its listing. Both may be called from several threads at once:
// each thread has its own working storage, and a run on one thread never
// sees another's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace terfld {

// One run: the keywords of a deck, with the deck's defaults.
struct Parameters {
  double freq_MHz = 1.0, epsilon = 70.0, sigma_S_per_m = 5.0;
  double dmin_km = 10.0, dstep = 10.0, dmax_km = 200.0;
  double refractivity_N = 315.0, scaleHeight_km = 7.35;
  std::vector<double> receiverHeights_m{100.0}, transmitterHeights_m{50.0};
  int polarisation = 1, logLin = 0, heightPairs = 1, methods = 0;  // IPOLRN, LOGLIN, JHT, IG
  // POWER: the transmitter's radiated power, kW, which shifts every field by
  // 10 log10(power_kW / 0.9863) dB; 0 when not given (the fields of the
  // program's normalisation, a short vertical monopole radiating 0.9863 kW).
  double power_kW = 0.0;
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

// One run, as a GO record with these values: the first distance is raised
// to two wavelengths when it is not larger. Parameters that the run check
// refuses throw std::invalid_argument, whose what() is the refusal text; so
// do more than 20 heights in a list, and a power_kW other than 0 that is
// not a finite number above 0. Prints nothing.
Result compute(const Parameters&);

// The listing of a whole deck and the exit status the terfld command gives
// for it.
struct DeckResult {
  std::string listing;
  int exitStatus;
};
DeckResult runDeck(std::string_view deck);

}  // namespace terfld
