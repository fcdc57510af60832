// The Python module terfld: one run as numpy arrays, a whole deck as its
// listing. A thin layer over the public interface: every number is the one
// terfld::compute or terfld::runDeck gives, unchanged, and both run with the
// interpreter's lock released, so that threads of one process make runs side
// by side (each thread has its own working storage).

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "terfld/terfld.h"

namespace py = pybind11;

namespace {

// The table of one height pair as Python sees it: the heights as floats and
// one numpy array per column, an element per row of the listing.
struct PythonTable {
  double rx_height_m, tx_height_m;
  py::array method, distance_km, field_dbuv_per_m, loss_db;
};

py::array_t<double> column(const std::vector<terfld::Row>& rows, double terfld::Row::*value) {
  py::array_t<double> out(static_cast<py::ssize_t>(rows.size()));
  double* at = out.mutable_data();
  for (const terfld::Row& row : rows) *at++ = row.*value;
  return out;
}

// The method letters as one-character strings (numpy's 'U1'), so that
// table.method == 'R' compares element by element.
py::array methodColumn(const std::vector<terfld::Row>& rows) {
  py::array out(py::dtype("U1"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows.size())});
  auto* at = static_cast<char32_t*>(out.mutable_data());
  for (const terfld::Row& row : rows) *at++ = static_cast<char32_t>(row.method);
  return out;
}

py::list pythonTables(const std::vector<terfld::Table>& tables) {
  py::list out;
  for (const terfld::Table& t : tables) {
    out.append(PythonTable{t.receiverHeight_m, t.transmitterHeight_m, methodColumn(t.rows),
                           column(t.rows, &terfld::Row::distance_km),
                           column(t.rows, &terfld::Row::field_dBuV_per_m),
                           column(t.rows, &terfld::Row::loss_dB)});
  }
  return out;
}

// IPOLRN from a number, as the deck takes it, or from its word.
int polarisationNumber(const std::variant<int, std::string>& given) {
  if (const int* number = std::get_if<int>(&given)) return *number;
  const std::string& word = std::get<std::string>(given);
  if (word == "vertical") return 1;
  if (word == "horizontal") return 2;
  throw py::value_error("polarisation is 1 or \"vertical\", 2 or \"horizontal\", not '" + word +
                        "'");
}

// terfld.IterationLimitError, made once at import and kept for the life of
// the process.
py::handle iterationLimitError;

[[noreturn]] void raiseIterationLimit(const std::string& message, const py::list& tables) {
  py::object error = py::reinterpret_borrow<py::object>(iterationLimitError)(message);
  error.attr("tables") = tables;
  PyErr_SetObject(iterationLimitError.ptr(), error.ptr());
  throw py::error_already_set();
}

py::list compute(double freq_mhz, double epsilon, double sigma, double dmin_km, double dstep,
                 double dmax_km, double refractivity, double scale_height_km,
                 std::vector<double> rx_heights_m, std::vector<double> tx_heights_m,
                 const std::variant<int, std::string>& polarisation, int loglin, int pairs,
                 int methods, std::optional<double> power_kw) {
  const terfld::Parameters p{.freq_MHz = freq_mhz,
                             .epsilon = epsilon,
                             .sigma_S_per_m = sigma,
                             .dmin_km = dmin_km,
                             .dstep = dstep,
                             .dmax_km = dmax_km,
                             .refractivity_N = refractivity,
                             .scaleHeight_km = scale_height_km,
                             .receiverHeights_m = std::move(rx_heights_m),
                             .transmitterHeights_m = std::move(tx_heights_m),
                             .polarisation = polarisationNumber(polarisation),
                             .logLin = loglin,
                             .heightPairs = pairs,
                             .methods = methods,
                             .power_kW = power_kw.value_or(0.0)};
  terfld::Result result;
  {
    // A refusal (std::invalid_argument) reaches Python as ValueError.
    const py::gil_scoped_release unlocked;
    result = terfld::compute(p);
  }
  py::list tables = pythonTables(result.tables);
  if (!result.message.empty()) raiseIterationLimit(result.message, tables);
  return tables;
}

// The listing as text. The reader keeps 80 bytes of a record, which may cut
// a character of several bytes in two; such bytes come back as surrogate
// escapes, so that listing.encode("utf-8", "surrogateescape") is the
// command's output byte for byte.
py::tuple runDeck(std::string_view deck) {
  terfld::DeckResult result;
  {
    const py::gil_scoped_release unlocked;
    result = terfld::runDeck(deck);
  }
  PyObject* listing = PyUnicode_DecodeUTF8(result.listing.data(),
                                           static_cast<Py_ssize_t>(result.listing.size()),
                                           "surrogateescape");
  if (listing == nullptr) throw py::error_already_set();
  return py::make_tuple(py::reinterpret_steal<py::str>(listing), result.exitStatus);
}

const char* const moduleDoc = R"(Ground-wave field strength against distance.

The field of a transmitter over a smooth, homogeneous, spherical earth whose
atmosphere has a refractive index falling exponentially with height, from the
residue series, the flat-earth series and geometrical optics, each where it
is valid: the numbers of the terfld command, as numpy arrays.

compute() makes one run and returns one Table per height pair; run_deck()
runs a whole deck and returns its listing and the command's exit status.
Both release the GIL while they run, so a ThreadPoolExecutor makes runs on
all cores at once, each with exactly the results of a serial call.)";

const char* const computeDoc = R"(One run, as a GO record of a deck with these values.

Returns a list of Table, one per height pair, in the listing's order. The
keywords, all optional and with the deck's defaults, are those of the deck:

  freq_mhz         FREQ    frequency, MHz
  epsilon          EPSLON  relative permittivity of the ground
  sigma            SIGMA   conductivity of the ground, S/m
  dmin_km          DMIN    first distance, km; raised to two wavelengths
                           (0.6 / freq_mhz km) when not larger
  dstep            DSTEP   distance step: km added (loglin 0) or a factor
                           (loglin 1)
  dmax_km          DMAX    last distance, km
  refractivity     ANS     surface refractivity, N-units
  scale_height_km  HSCALE  scale height of the refractivity profile, km
  rx_heights_m     HRR     receiver heights, m (at most 20)
  tx_heights_m     HTT     transmitter heights, m (at most 20)
  polarisation     IPOLRN  1 or "vertical", 2 or "horizontal"
  loglin           LOGLIN  distances: 0 arithmetic, 1 geometric
  pairs            JHT     height pairs: 1 transmitter index not below the
                           receiver index, 2 not above, any other value all
  methods          IG      0 all, positive the near-zone methods only,
                           negative the residue series only
  power_kw         POWER   transmitter power, kW: every field shifted by
                           10 log10(power_kw / 0.9863) dB, the losses not;
                           None or 0 for the program's normalisation

Raises ValueError with the refusal line ("*** RUN NOT MADE: ...") when the
values would make the run meaningless, and IterationLimitError (a
RuntimeError) when an iteration limit ends the run; its tables attribute
holds the rows made up to there. The GIL is released during the run.)";

const char* const runDeckDoc = R"(A whole deck, run as the terfld command runs it.

text is the deck, as str or bytes. Returns (listing, status): the listing the
command writes to standard output for it, character for character, and the
command's exit status. Bytes of the listing that are not UTF-8 (a record cut at column
80 inside a character) come back as surrogate escapes:
listing.encode("utf-8", "surrogateescape") is the command's output. The GIL
is released during the run.)";

const char* const tableDoc = R"(The table of one height pair.

rx_height_m, tx_height_m: the receiver and transmitter heights as given, m.
One element per row, in the listing's order (the distance where the near
zone hands over to the residue series appears twice, once per method):
  method            'F' flat-earth series, 'G' geometrical optics,
                    'R' residue series (numpy one-character strings)
  distance_km       distance, km
  field_dbuv_per_m  field strength, dB above 1 uV/m
  loss_db           basic transmission loss, dB
These are the doubles of the command's --csv file.)";

const char* const iterationLimitDoc =
    "A run ended at an iteration limit of the program; the message names the limit, and the "
    "tables attribute holds the rows made up to there, one Table per height pair.";

}  // namespace

PYBIND11_MODULE(_terfld, m) {
  m.doc() = moduleDoc;
  // numpy at import, so that an interpreter without it says so at once.
  py::module_::import("numpy");

  py::class_<PythonTable>(m, "Table", tableDoc)
      .def_readonly("rx_height_m", &PythonTable::rx_height_m)
      .def_readonly("tx_height_m", &PythonTable::tx_height_m)
      .def_readonly("method", &PythonTable::method)
      .def_readonly("distance_km", &PythonTable::distance_km)
      .def_readonly("field_dbuv_per_m", &PythonTable::field_dbuv_per_m)
      .def_readonly("loss_db", &PythonTable::loss_db)
      .def("__repr__", [](const PythonTable& t) {
        return py::str("Table(rx_height_m={!r}, tx_height_m={!r}, rows={})")
            .format(t.rx_height_m, t.tx_height_m, t.distance_km.size());
      });

  iterationLimitError = PyErr_NewExceptionWithDoc("terfld.IterationLimitError", iterationLimitDoc,
                                                   PyExc_RuntimeError, nullptr);
  if (!iterationLimitError) throw py::error_already_set();
  m.attr("IterationLimitError") = iterationLimitError;

  const terfld::Parameters defaults;
  const auto heights = [](const std::vector<double>& list) { return py::tuple(py::cast(list)); };
  m.def("compute", &compute, computeDoc, py::kw_only(),
        py::arg("freq_mhz") = defaults.freq_MHz, py::arg("epsilon") = defaults.epsilon,
        py::arg("sigma") = defaults.sigma_S_per_m, py::arg("dmin_km") = defaults.dmin_km,
        py::arg("dstep") = defaults.dstep, py::arg("dmax_km") = defaults.dmax_km,
        py::arg("refractivity") = defaults.refractivity_N,
        py::arg("scale_height_km") = defaults.scaleHeight_km,
        py::arg("rx_heights_m") = heights(defaults.receiverHeights_m),
        py::arg("tx_heights_m") = heights(defaults.transmitterHeights_m),
        py::arg("polarisation") = defaults.polarisation, py::arg("loglin") = defaults.logLin,
        py::arg("pairs") = defaults.heightPairs, py::arg("methods") = defaults.methods,
        py::arg("power_kw") = py::none());
  m.def("run_deck", &runDeck, runDeckDoc, py::arg("text"));
}
