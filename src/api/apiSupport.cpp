/*
 * Copies a caller's sections into the driver's path, numbered from 1, and lets pathFault judge
 * them, and trims printed refusals to their bare text.
 */
#include "api/apiSupport.h"

#include <charconv>
#include <stdexcept>

#include "driver/driver.h"

namespace terfld {

namespace {

// A number of the caller's in the shortest form that reads back as the
// same double.
std::string shortest(double x) {
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

}  // namespace

GroundPath groundPath(const std::vector<GroundSection>& sections) {
  constexpr std::size_t most = 6;
  if (sections.size() > most)
    throw std::invalid_argument("*** RUN NOT MADE: PATH HOLDS " + std::to_string(sections.size()) +
                                " SECTIONS, AT MOST " + std::to_string(most));
  GroundPath path;
  path.count = static_cast<int4>(sections.size());
  for (int4 k = 1; k <= path.count; ++k) {
    const GroundSection& s = sections[static_cast<std::size_t>(k - 1)];
    path.sections(k) = {s.length_km, s.epsilon, s.sigma_S_per_m};
  }
  const PathFault fault = pathFault(path);
  if (!fault.reason.empty()) {
    // fault.value counts the numbers of the path from 1, three to a section: value 5 gives (5 - 1)
    // / 3 + 1 = 2, the second section.
    const int4 k = (fault.value - 1) / 3 + 1;
    const GroundSection& s = sections[static_cast<std::size_t>(k - 1)];
    throw std::invalid_argument("*** RUN NOT MADE: PATH SECTION " + std::to_string(k) + " (" +
                                shortest(s.length_km) + " KM, EPSLON " + shortest(s.epsilon) +
                                ", SIGMA " + shortest(s.sigma_S_per_m) + "): " + fault.reason);
  }
  return path;
}

std::string refusalText(const std::string& printed) {
  const std::size_t start = printed.find_first_not_of('\n');
  const std::size_t end = printed.find_last_not_of('\n');
  // Line ends inside the text stay; text that is empty or only line ends comes back unchanged.
  return start == std::string::npos ? printed : printed.substr(start, end - start + 1);
}

}  // namespace terfld
