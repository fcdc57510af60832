// What the calls of the public interface share: the capture of a run's
// listing and rows, the deck's PATH of a caller's sections, and the text of
// a refusal. Internal to the library.
#pragma once

#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "listing/listing.h"
#include "listing/results.h"
#include "terfld/terfld.h"

namespace terfld {

// While alive, the listing of this thread goes to a string (or nowhere) and
// the result rows to sink (none: nowhere); afterwards it is as at program
// start again: standard output, no line open, no sink, every record made.
class RunCapture {
 public:
  explicit RunCapture(ResultSink sink) {
    setListingStream(text_);
    resetListing();
    setResultSink(std::move(sink));
  }
  ~RunCapture() {
    setListingDiscarded(false);
    setResultSink({});
    setListingStream(std::cout);
    resetListing();
  }
  RunCapture(const RunCapture&) = delete;
  RunCapture& operator=(const RunCapture&) = delete;

  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
};

// The deck's PATH of the sections: at most six, each one a section that the
// deck's reader would take; std::invalid_argument with the refusal else.
GroundPath groundPath(const std::vector<GroundSection>& sections);

// The power of a caller's parameters as the deck's POWER: none when 0, the
// caller's "not given".
inline std::optional<double> givenPower(const double& power_kW) {
  if (power_kW == 0.0) return std::nullopt;
  return power_kW;
}

// The refusal line as the listing prints it, without its carriage control
// (the empty line before it) and its line end.
std::string refusalText(const std::string& printed);

}  // namespace terfld
