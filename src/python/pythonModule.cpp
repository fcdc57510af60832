// terfld._terfld, the compiled core of the Python package terfld: one run
// as numpy arrays, the runs of a sweep over frequencies, a whole deck as its
// listing. A thin layer over the public interface: every number is the one
// terfld::compute or terfld::runDeck gives, unchanged, and every run is made
// with the interpreter's lock released, so that threads of one process make
// runs side by side (each thread has its own working storage), and stops at
// a Ctrl-C.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "terfld/terfld.h"

namespace py = pybind11;

namespace {

// The table of one height pair as Python sees it: the heights as floats and
// one numpy array per column, an element per row of the listing.
struct PythonTable {
  double rx_height_m, tx_height_m;
  // Columns are typed as plain py::array because method holds characters and the others hold
  // doubles. All four are built from the same rows, so index i means the same row in each. They
  // are Python objects, so a PythonTable is made, copied and destroyed with the interpreter's lock
  // held.
  py::array method, distance_km, field_dbuv_per_m, loss_db;
};

// The member pointer picks the field to gather, so one function serves the three numeric columns.
// The values are copied into memory the array owns, which lets the array outlive the C++ result.
// No rows give an array of length zero.
py::array_t<double> column(const std::vector<terfld::Row>& rows, double terfld::Row::*value) {
  py::array_t<double> out(static_cast<py::ssize_t>(rows.size()));
  double* at = out.mutable_data();
  for (const terfld::Row& row : rows) *at++ = row.*value;
  return out;
}

// The method letters as one-character strings (numpy's 'U1'), so that
// table.method == 'R' compares element by element.
py::array methodColumn(const std::vector<terfld::Row>& rows) {
  // A 'U1' element is one four-byte code point, the size of char32_t, which is why the loop can
  // step through the buffer with a char32_t pointer. A wider dtype such as 'U2' would break that
  // stride.
  py::array out(py::dtype("U1"), std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows.size())});
  auto* at = static_cast<char32_t*>(out.mutable_data());
  // The cast widens the letter to its code point: 'R' is stored as 82.
  for (const terfld::Row& row : rows) *at++ = static_cast<char32_t>(row.method);
  return out;
}

py::list pythonTables(const std::vector<terfld::Table>& tables) {
  py::list out;
  for (const terfld::Table& t : tables) {
    // append turns the temporary into a Python object through the class registered as Table in the
    // module body; without that registration the conversion would throw.
    out.append(PythonTable{t.receiverHeight_m, t.transmitterHeight_m, methodColumn(t.rows),
                           column(t.rows, &terfld::Row::distance_km),
                           column(t.rows, &terfld::Row::field_dBuV_per_m),
                           column(t.rows, &terfld::Row::loss_dB)});
  }
  return out;
}

// Watches flag for up to `spin`; true once it is set. A thread handed a job
// or a result within that time goes on at once instead of being woken, which
// costs 0.02 to 0.1 ms on a virtual machine: as much as a whole short run.
bool setWithin(const std::atomic<bool>& flag, std::chrono::microseconds spin) {
  const auto until = std::chrono::steady_clock::now() + spin;
  do {
    if (flag.load(std::memory_order_acquire)) return true;
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

// How long the two threads of a call watch for each other before they sleep.
constexpr std::chrono::microseconds handOverWatch{100};

// The thread that makes the calls of the interpreter's main thread, so that
// the main thread can wait for them in short slices and see a Ctrl-C (only
// the main thread runs signal handlers). One for the life of the process,
// so that its working storage stays warm from call to call; a child made by
// fork has none of its parent's threads and makes its own.
class CallThread {
 public:
  CallThread() { std::thread([this] { serve(); }).detach(); }

  void start(std::function<void()> job) {
    {
      const std::lock_guard<std::mutex> hold(mutex_);
      job_ = std::move(job);
      done_ = false;
      pending_ = true;
    }
    changed_.notify_all();
  }
  // Whether the job has finished, after watching for it for a moment.
  bool finishesSoon() { return setWithin(done_, handOverWatch); }
  // Whether the job has finished, after waiting at most `slice`.
  bool finishedWithin(std::chrono::milliseconds slice) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, slice, [this] { return done_.load(); });
  }

  // Whether a call of the main thread is under way on it; read and written
  // by the main thread alone.
  bool busy = false;
  struct Busy {
    explicit Busy(CallThread& thread) : thread(thread) { thread.busy = true; }
    ~Busy() { thread.busy = false; }
    CallThread& thread;
  };

  static CallThread& ofThisProcess() {
    static CallThread* thread = nullptr;  // never destroyed: it waits for work to the end
    static pid_t owner = 0;
    if (thread == nullptr || owner != getpid()) {
      thread = new CallThread;
      owner = getpid();
    }
    return *thread;
  }

 private:
  // Each job, watched for a moment after the last one (calls in a loop come
  // one after another), then slept for.
  void serve() {
    for (;;) {
      setWithin(pending_, handOverWatch);
      std::unique_lock<std::mutex> hold(mutex_);
      changed_.wait(hold, [this] { return pending_.load(); });
      const std::function<void()> job = std::move(job_);
      job_ = nullptr;
      pending_ = false;
      hold.unlock();
      job();
      hold.lock();
      done_ = true;
      hold.unlock();
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  std::atomic<bool> pending_{false}, done_{true};  // written under the mutex, watched without
};

bool onMainThread() {
  const py::object main = py::module_::import("threading").attr("main_thread")();
  return main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
}

// How long the main thread waits between two looks at its signals.
constexpr std::chrono::milliseconds signalSlice{10};

// call(cancel) with the interpreter's lock released. On the main thread it
// runs on the call thread while this one looks at its signals every slice:
// a Ctrl-C (or any signal handler that raises) sets the flag, which stops
// the library at its next record, and the handler's exception is raised
// once the call has ended. On other threads, which see no signals, it runs
// here, and so does a call that a signal handler makes while the call
// thread is busy.
template <class Call>
auto interruptibly(Call call) -> decltype(call(nullptr)) {
  if (!onMainThread() || CallThread::ofThisProcess().busy) {
    const py::gil_scoped_release unlocked;
    return call(nullptr);
  }
  CallThread& thread = CallThread::ofThisProcess();
  const CallThread::Busy busy(thread);
  std::atomic<bool> cancel{false};
  std::optional<decltype(call(nullptr))> result;
  std::exception_ptr failure;
  bool interrupted = false;
  {
    const py::gil_scoped_release unlocked;
    thread.start([&] {
      try {
        result.emplace(call(&cancel));
      } catch (...) {
        failure = std::current_exception();
      }
    });
    const bool soon = thread.finishesSoon();
    while (!soon && !thread.finishedWithin(signalSlice)) {
      if (interrupted) continue;
      const py::gil_scoped_acquire locked;
      interrupted = PyErr_CheckSignals() != 0;
      if (interrupted) cancel.store(true, std::memory_order_relaxed);
    }
  }
  if (interrupted) throw py::error_already_set();
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

// terfld.IterationLimitError, made once at import and kept for the life of
// the process.
py::handle iterationLimitError;

// Calls the exception class to make an instance, hangs the rows on it, and hands it to Python as
// the pending error. The caller must hold the interpreter's lock, as every step touches Python
// objects.
[[noreturn]] void raiseIterationLimit(const std::string& message, const py::list& tables) {
  py::object error = py::reinterpret_borrow<py::object>(iterationLimitError)(message);
  error.attr("tables") = tables;
  PyErr_SetObject(iterationLimitError.ptr(), error.ptr());
  // error_already_set takes over the error that is pending when it is constructed, so
  // PyErr_SetObject has to come first; pybind11 restores that error on return to Python.
  throw py::error_already_set();
}

// One mixed-path section as Python gives it: (length_km, epsilon, sigma).
using Section = std::tuple<double, double, double>;

// The sections of a mixed path as the library takes them.
std::vector<terfld::GroundSection> groundSections(const std::vector<Section>& path) {
  std::vector<terfld::GroundSection> sections;
  for (const auto& [length_km, epsilon, sigma] : path)
    sections.push_back({length_km, epsilon, sigma});
  return sections;
}

// The values of a run; the package's compute() has checked and converted
// every argument.
terfld::Parameters parameters(double freq_mhz, double epsilon, double sigma, double dmin_km,
                              double dstep, double dmax_km, double refractivity,
                              double scale_height_km, std::vector<double> rx_heights_m,
                              std::vector<double> tx_heights_m, int polarisation, int loglin,
                              int pairs, int methods, const std::vector<Section>& path,
                              double power_kw, std::vector<double> distances_km) {
  terfld::Parameters p{.freq_MHz = freq_mhz,
                       .epsilon = epsilon,
                       .sigma_S_per_m = sigma,
                       .dmin_km = dmin_km,
                       .dstep = dstep,
                       .dmax_km = dmax_km,
                       .refractivity_N = refractivity,
                       .scaleHeight_km = scale_height_km,
                       .receiverHeights_m = std::move(rx_heights_m),
                       .transmitterHeights_m = std::move(tx_heights_m),
                       .polarisation = polarisation,
                       .logLin = loglin,
                       .heightPairs = pairs,
                       .methods = methods,
                       .path = groundSections(path),
                       .power_kW = power_kw,
                       .distances_km = std::move(distances_km)};
  return p;
}

// The tables of a run, or IterationLimitError with them.
py::list tablesOrLimit(const terfld::Result& result) {
  py::list tables = pythonTables(result.tables);
  if (!result.message.empty()) raiseIterationLimit(result.message, tables);
  return tables;
}

// A refusal (std::invalid_argument) reaches Python as ValueError.
py::list compute(const terfld::Parameters& p) {
  return tablesOrLimit(
      interruptibly([&p](const std::atomic<bool>* flag) { return terfld::compute(p, flag); }));
}

// terfld._terfld._Sweep: the runs of one sweep, one per frequency, made by
// lanes that take the next run not yet taken, each lane with the
// interpreter's lock released from its first run to its last. Runs are
// taken in the order of the list and none after a run has failed, so the
// failure results() raises is that of the first failing frequency, as in
// a serial loop; cancel() stops the runs under way at their next record.
class Sweep {
 public:
  Sweep(const terfld::Parameters& p, std::vector<double> freqs_mhz)
      : base_(p), freqs_(std::move(freqs_mhz)), runs_(freqs_.size()) {}

  void lane() {
    const py::gil_scoped_release unlocked;
    for (std::size_t i = next_++; i < freqs_.size() && !stopped_; i = next_++) {
      Run& run = runs_[i];
      terfld::Parameters p = base_;
      p.freq_MHz = freqs_[i];
      try {
        run.result = terfld::compute(p, &cancel_);
        if (!run.result.message.empty()) stopped_ = true;
      } catch (...) {
        run.failure = std::current_exception();
        stopped_ = true;
      }
    }
  }
  void cancel() {
    stopped_ = true;
    cancel_ = true;
  }
  py::list results() const {
    py::list out;
    for (const Run& run : runs_) {
      if (run.failure) std::rethrow_exception(run.failure);
      out.append(tablesOrLimit(run.result));
    }
    return out;
  }

 private:
  struct Run {
    terfld::Result result;
    std::exception_ptr failure;
  };
  const terfld::Parameters base_;
  const std::vector<double> freqs_;
  std::vector<Run> runs_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopped_{false}, cancel_{false};
};

// The listing as text. The reader keeps 80 bytes of a record, which may cut
// a character of several bytes in two; such bytes come back as surrogate
// escapes, so that listing.encode("utf-8", "surrogateescape") is the
// command's output byte for byte.
py::tuple runDeck(std::string_view deck) {
  const terfld::DeckResult result = interruptibly(
      [deck](const std::atomic<bool>* cancel) { return terfld::runDeck(deck, cancel); });
  PyObject* listing = PyUnicode_DecodeUTF8(result.listing.data(),
                                           static_cast<Py_ssize_t>(result.listing.size()),
                                           "surrogateescape");
  if (listing == nullptr) throw py::error_already_set();
  return py::make_tuple(py::reinterpret_steal<py::str>(listing), result.exitStatus);
}

// The columns of a table, one element per row, as to_dict() and the
// DataFrame give them: the heights repeated on every row, as the command's
// CSV file has them.
py::dict columns(const PythonTable& t) {
  const py::module_ numpy = py::module_::import("numpy");
  const py::ssize_t n = t.distance_km.size();
  py::dict out;
  out["rx_height_m"] = numpy.attr("full")(n, t.rx_height_m);
  out["tx_height_m"] = numpy.attr("full")(n, t.tx_height_m);
  out["method"] = t.method;
  out["distance_km"] = t.distance_km;
  out["field_dbuv_per_m"] = t.field_dbuv_per_m;
  out["loss_db"] = t.loss_db;
  return out;
}

py::object dataFrame(const PythonTable& t) {
  py::module_ pandas;
  try {
    pandas = py::module_::import("pandas");
  } catch (py::error_already_set& missing) {
    if (!missing.matches(PyExc_ImportError)) throw;
    py::raise_from(missing, PyExc_ImportError,
                   "Table.to_pandas() needs pandas, which this interpreter cannot import: install "
                   "Debian's python3-pandas (tools/setup.sh does), or use Table.to_dict()");
    throw py::error_already_set();
  }
  return pandas.attr("DataFrame")(columns(t));
}

// terfld.Row, a named tuple: what iterating over a table gives, row by row,
// so that pandas.DataFrame(table) is table.to_pandas().
py::handle rowType;

py::iterator rowsOf(const PythonTable& t) {
  const py::object repeat = py::module_::import("itertools").attr("repeat");
  const py::ssize_t n = t.distance_km.size();
  const auto list = [](const py::array& column) { return column.attr("tolist")(); };
  return py::iter(py::module_::import("builtins")
                      .attr("map")(rowType, repeat(t.rx_height_m, n), repeat(t.tx_height_m, n),
                                   list(t.method), list(t.distance_km),
                                   list(t.field_dbuv_per_m), list(t.loss_db)));
}

// A table of given columns, as unpickling makes it: four arrays of one
// dimension and one length.
PythonTable tableOfColumns(double rx_height_m, double tx_height_m, py::array method,
                           py::array distance_km, py::array field_dbuv_per_m, py::array loss_db) {
  for (const py::array* column : {&method, &field_dbuv_per_m, &loss_db, &distance_km}) {
    if (column->ndim() != 1 || column->size() != distance_km.size())
      throw py::value_error("the columns of a Table are four arrays of one dimension and one "
                            "length");
  }
  return PythonTable{rx_height_m, tx_height_m, std::move(method), std::move(distance_km),
                     std::move(field_dbuv_per_m), std::move(loss_db)};
}

// A table pickles as the call of its class with its heights and its arrays,
// for every protocol.
py::tuple reduceTable(const py::object& table) {
  const PythonTable& t = table.cast<const PythonTable&>();
  return py::make_tuple(py::type::of(table), py::make_tuple(t.rx_height_m, t.tx_height_m, t.method,
                                                            t.distance_km, t.field_dbuv_per_m,
                                                            t.loss_db));
}

// The defaults of the deck under the names of the package's compute(), so
// that they are written in one place, terfld::Parameters.
py::dict computeDefaults() {
  const terfld::Parameters p;
  py::dict d;
  d["freq_mhz"] = p.freq_MHz;
  d["epsilon"] = p.epsilon;
  d["sigma"] = p.sigma_S_per_m;
  d["dmin_km"] = p.dmin_km;
  d["dstep"] = p.dstep;
  d["dmax_km"] = p.dmax_km;
  d["refractivity"] = p.refractivity_N;
  d["scale_height_km"] = p.scaleHeight_km;
  d["rx_heights_m"] = py::tuple(py::cast(p.receiverHeights_m));
  d["tx_heights_m"] = py::tuple(py::cast(p.transmitterHeights_m));
  d["polarisation"] = p.polarisation;
  d["loglin"] = p.logLin;
  d["pairs"] = p.heightPairs;
  d["methods"] = p.methods;
  d["path"] = py::tuple();
  d["power_kw"] = py::none();
  return d;
}

const char* const moduleDoc = R"(The compiled core of the package terfld.

Its functions take their arguments already checked and converted by the
package's own functions of the same names, which are the ones to call.)";

const char* const tableDoc = R"(The table of one height pair.

rx_height_m, tx_height_m: the receiver and transmitter heights as given, m.
One element per row, in the listing's order (the distance where the near
zone hands over to the residue series appears twice, once per method):
  method            'F' flat-earth series, 'G' geometrical optics,
                    'R' residue series, 'M' a mixed path's Millington
                    sums (numpy one-character strings)
  distance_km       distance, km
  field_dbuv_per_m  field strength, dB above 1 uV/m
  loss_db           basic transmission loss, dB
These are the doubles of the command's --csv file. to_dict() and
to_pandas() give the columns with both heights on every row; iterating
gives the rows as terfld.Row tuples, so pandas.DataFrame(table) is
table.to_pandas(). Tables pickle: Table(rx_height_m, tx_height_m, method,
distance_km, field_dbuv_per_m, loss_db) makes one from its columns.

>>> import terfld
>>> table = terfld.compute(dmax_km=100.0)[0]
>>> len(table) == table.distance_km.size, str(table.method[-1])
(True, 'R')
>>> sorted(table.to_dict())
['distance_km', 'field_dbuv_per_m', 'loss_db', 'method', 'rx_height_m', 'tx_height_m']
>>> row = next(iter(table))
>>> row.distance_km == table.distance_km[0], row.rx_height_m
(True, 100.0))";

// terfld._terfld._Link: a prepared link of the library, its fields as a
// Table of the distances asked for, with the interpreter's lock released
// (a link's fields take microseconds a distance, so no call thread is
// needed to watch for Ctrl-C).
struct PythonLink {
  terfld::Link link;
  double rx_height_m, tx_height_m;

  PythonTable field(py::array_t<double, py::array::c_style | py::array::forcecast> distances) const {
    if (distances.ndim() != 1) throw py::value_error("distances_km must be one-dimensional");
    std::vector<terfld::Row> rows;
    {
      const py::gil_scoped_release unlocked;
      rows = link.fields(distances.data(), static_cast<std::size_t>(distances.size()));
    }
    return PythonTable{rx_height_m, tx_height_m, methodColumn(rows),
                       column(rows, &terfld::Row::distance_km),
                       column(rows, &terfld::Row::field_dBuV_per_m),
                       column(rows, &terfld::Row::loss_dB)};
  }

  py::object serviceDistance(double level, double from_km, double to_km) const {
    terfld::Link::ServiceDistance s;
    {
      const py::gil_scoped_release unlocked;
      s = link.serviceDistance(level, from_km, to_km);
    }
    return py::make_tuple(s.distance_km ? py::cast(*s.distance_km) : py::none(), s.belowFromStart);
  }

  std::vector<double> crossings(double level, double from_km, double to_km) const {
    const py::gil_scoped_release unlocked;
    return link.levelCrossings_km(level, from_km, to_km);
  }
};

PythonLink makeLink(double freq_mhz, double epsilon, double sigma, double refractivity,
                    double scale_height_km, double rx_height_m, double tx_height_m,
                    int polarisation, int methods,
                    const std::vector<Section>& path, double power_kw) {
  terfld::LinkParameters p;
  p.freq_MHz = freq_mhz;
  p.epsilon = epsilon;
  p.sigma_S_per_m = sigma;
  p.refractivity_N = refractivity;
  p.scaleHeight_km = scale_height_km;
  p.receiverHeight_m = rx_height_m;
  p.transmitterHeight_m = tx_height_m;
  p.polarisation = polarisation;
  p.methods = methods;
  p.power_kW = power_kw;
  p.path = groundSections(path);
  std::optional<terfld::Link> link;
  {
    const py::gil_scoped_release unlocked;
    link.emplace(p);
  }
  return PythonLink{std::move(*link), rx_height_m, tx_height_m};
}

const char* const iterationLimitDoc =
    "A run ended at an iteration limit of the program; the message names the limit, and the "
    "tables attribute holds the rows made up to there, one Table per height pair.";

}  // namespace

PYBIND11_MODULE(_terfld, m) {
  m.doc() = moduleDoc;
  // numpy at import, so that an interpreter without it says so at once.
  py::module_::import("numpy");

  py::class_<PythonTable>(m, "Table", tableDoc)
      .def(py::init(&tableOfColumns), py::arg("rx_height_m"), py::arg("tx_height_m"),
           py::arg("method"), py::arg("distance_km"), py::arg("field_dbuv_per_m"),
           py::arg("loss_db"))
      .def_readonly("rx_height_m", &PythonTable::rx_height_m)
      .def_readonly("tx_height_m", &PythonTable::tx_height_m)
      .def_readonly("method", &PythonTable::method)
      .def_readonly("distance_km", &PythonTable::distance_km)
      .def_readonly("field_dbuv_per_m", &PythonTable::field_dbuv_per_m)
      .def_readonly("loss_db", &PythonTable::loss_db)
      .def("to_dict", &columns,
           "The columns as a dict of numpy arrays: rx_height_m, tx_height_m, method, "
           "distance_km, field_dbuv_per_m, loss_db, one element per row.")
      .def("to_pandas", &dataFrame,
           "The columns of to_dict() as a pandas DataFrame, one line per row. Raises "
           "ImportError when pandas is missing.")
      .def("__len__", [](const PythonTable& t) { return t.distance_km.size(); })
      .def("__iter__", &rowsOf)
      .def("__repr__",
           [](const PythonTable& t) {
             return py::str("Table(rx_height_m={!r}, tx_height_m={!r}, rows={})")
                 .format(t.rx_height_m, t.tx_height_m, t.distance_km.size());
           })
      .def("__reduce__", &reduceTable);

  rowType = py::module_::import("collections")
                .attr("namedtuple")("Row",
                                    py::make_tuple("rx_height_m", "tx_height_m", "method",
                                                   "distance_km", "field_dbuv_per_m", "loss_db"),
                                    py::arg("module") = "terfld")
                .release();
  m.attr("Row") = rowType;

  iterationLimitError = PyErr_NewExceptionWithDoc("terfld.IterationLimitError", iterationLimitDoc,
                                                   PyExc_RuntimeError, nullptr);
  if (!iterationLimitError) throw py::error_already_set();
  m.attr("IterationLimitError") = iterationLimitError;

  m.attr("_compute_defaults") = computeDefaults();
  py::class_<terfld::Parameters>(m, "_Parameters");
  m.def("_parameters", &parameters, py::kw_only(), py::arg("freq_mhz"), py::arg("epsilon"),
        py::arg("sigma"), py::arg("dmin_km"), py::arg("dstep"), py::arg("dmax_km"),
        py::arg("refractivity"), py::arg("scale_height_km"), py::arg("rx_heights_m"),
        py::arg("tx_heights_m"), py::arg("polarisation"), py::arg("loglin"), py::arg("pairs"),
        py::arg("methods"), py::arg("path"), py::arg("power_kw"),
        py::arg("distances_km") = std::vector<double>{});
  m.def("compute", &compute, py::arg("parameters"));
  py::class_<Sweep>(m, "_Sweep")
      .def(py::init<const terfld::Parameters&, std::vector<double>>(), py::arg("parameters"),
           py::arg("freqs_mhz"))
      .def("lane", &Sweep::lane)
      .def("cancel", &Sweep::cancel)
      .def("results", &Sweep::results);
  m.def("run_deck", &runDeck, py::arg("text"));
  py::class_<PythonLink>(m, "_Link")
      .def("field", &PythonLink::field, py::arg("distances_km"))
      .def("service_distance", &PythonLink::serviceDistance, py::arg("level"), py::arg("from_km"),
           py::arg("to_km"))
      .def("crossings", &PythonLink::crossings, py::arg("level"), py::arg("from_km"),
           py::arg("to_km"))
      .def("shortest_distance_km",
           [](const PythonLink& l) { return l.link.shortestDistance_km(); });
  m.def("_link", &makeLink, py::kw_only(), py::arg("freq_mhz"), py::arg("epsilon"),
        py::arg("sigma"), py::arg("refractivity"), py::arg("scale_height_km"),
        py::arg("rx_height_m"), py::arg("tx_height_m"), py::arg("polarisation"),
        py::arg("methods"), py::arg("path"), py::arg("power_kw"));
}
