// The main program: reads the deck and starts the runs.
#pragma once

namespace terfld {

// MAIN: reads keyword records from the deck until STOP or the end of the
// input, starts a run at every GO, and ends the listing.
void MAIN();

}  // namespace terfld
