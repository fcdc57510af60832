/*
 * Holds the stream that the closing line of the listing goes to, std::cout until setListingStream
 * names another. A stop is thrown as ProgramStop, so it unwinds through the callers.
 */
#include <iostream>

#include "driver/listing.h"

namespace terfld {

namespace {
std::ostream* out = &std::cout;
}

Layout::Layout(std::string_view text) : text_(text) {}

std::string editI(int4, int w) { return std::string(w, ' '); }
std::string editF(double, int w, int, int) { return std::string(w, ' '); }
std::string editE(double, int w, int, int, char) { return std::string(w, ' '); }
std::string editG(double, int w, int, int) { return std::string(w, ' '); }
std::string editA(std::string_view s, int) { return std::string(s); }

void writeValues(const Layout&, const Values&) {}
void printValues(const Values&) {}

// Keeps the address alone, so the stream must outlive its use here.
void setListingStream(std::ostream& os) { out = &os; }
void resetListing() {}
void endListing() { *out << "Stop - Program terminated.\n"; }
void stopProgram() { throw ProgramStop{}; }

}  // namespace terfld
