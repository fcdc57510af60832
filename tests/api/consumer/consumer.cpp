// The field tables of 1 MHz over sea water for three receiver and two
// transmitter heights, every pair, one line per row: the heights, the
// method, the distance, the field strength and the loss, each number in the
// shortest form that reads back as the same double.
#include <charconv>
#include <cstdio>
#include <terfld/terfld.h>

static void put(double x) {
  char text[32];
  *std::to_chars(text, text + sizeof text - 1, x).ptr = '\0';
  std::fputs(text, stdout);
}

int main() {
  terfld::Parameters p;  // the deck's defaults: 1 MHz, sea water, vertical
  p.receiverHeights_m = {10, 100, 500};
  p.transmitterHeights_m = {10, 300};
  p.heightPairs = 0;  // every pair
  const terfld::Result result = terfld::compute(p);
  for (const terfld::Table& table : result.tables) {
    for (const terfld::Row& row : table.rows) {
      put(table.receiverHeight_m), std::putchar(','), put(table.transmitterHeight_m);
      std::printf(",%c,", row.method);
      put(row.distance_km), std::putchar(','), put(row.field_dBuV_per_m), std::putchar(',');
      put(row.loss_dB), std::putchar('\n');
    }
  }
  return result.message.empty() ? 0 : 1;
}
