#include <iostream>

#include "driver/listing.h"

namespace terfld {

namespace {
std::ostream* out = &std::cout;
}

Layout::Layout(std::string_view text) : text_(text) {}

void writeValues(const Layout&, const Values&) {}
void printValues(const Values&) {}

void setListingStream(std::ostream& os) { out = &os; }
void resetListing() {}
void endListing() { *out << "Stop - Program terminated.\n"; }
void stopProgram() { throw ProgramStop{}; }

}  // namespace terfld
