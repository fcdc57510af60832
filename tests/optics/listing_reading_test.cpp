#include <gtest/gtest.h>

#include "support/listing_reading.h"

namespace terfld {
namespace {

// The readers of printed lines that the other tests rely on.
TEST(ListingReaders, ExponentFieldsAndTableRows) {
  const std::vector<double> v = test::exponentFields("X=(  .1230000E-03, -.5000D+01) .1234567+100 3.5 F.");
  ASSERT_EQ(v.size(), 3u);  // hand: E, D and three-digit exponents; 3.5 is no E field
  EXPECT_EQ(v[0], 1.23E-4);
  EXPECT_EQ(v[1], -5.0);
  EXPECT_EQ(v[2], 1.234567E99);

  test::TableRow row{};
  ASSERT_TRUE(test::tableRow(std::string(22, ' ') + "  10.00" + std::string(7, ' ') + "  -1.50" +
                                 std::string(14, ' ') + " 150.25",
                             row));
  EXPECT_EQ(row.D, 10.0);
  EXPECT_EQ(row.E, -1.5);
  EXPECT_EQ(row.loss, 150.25);
  EXPECT_FALSE(test::tableRow(std::string(21, ' ') + "  10.00", row));
  EXPECT_TRUE(test::fitsTemplate("M=3 X", "M=# X"));
  EXPECT_FALSE(test::fitsTemplate("M=3 Y", "M=# X"));
}

}  // namespace
}  // namespace terfld
