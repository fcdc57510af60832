// The bytes of the listing: carriage control, formatted prints walked
// through their layouts (reversion, values running out, groups, scale
// factor), and list-directed lines. Expected bytes are built by hand from
// the layouts and the field rules; a record's first character is its
// carriage control and is never written.

#include <gtest/gtest.h>

#include <iostream>
#include <limits>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "listing/listing.h"

namespace terfld {
namespace {

// n must not be negative: the cast would turn it into a huge length and std::string would throw.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Each test writes into its own string from the program-start state.
class ListingBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    setListingStream(out_);
    resetListing();
  }
  void TearDown() override {
    // The listing stream is shared by the whole program and outlives the fixture, so it is pointed
    // back at std::cout while out_ still exists.
    setListingStream(std::cout);
    resetListing();
  }
  std::string bytes() const { return out_.str(); }
  // For tests that loop over cases. Clearing the text alone is not enough: a case that ends in "A"
  // leaves its line open, and the next blank-controlled record would then begin with a stray "\n".
  // The stream set in SetUp stays in use.
  void restart() {
    out_.str("");
    resetListing();
  }

 private:
  std::ostringstream out_;
};

// ---------------------------------------------------------------- carriage control

const Layout kBlankA{R"L((" A"))L"};
const Layout kBlankB{R"L((" B"))L"};
const Layout kZeroA{R"L(("0A"))L"};
const Layout kZeroB{R"L(("0B"))L"};
const Layout kOneA{R"L(("1A"))L"};
const Layout kOneB{R"L(("1B"))L"};
const Layout kPlusA{R"L(("+A"))L"};
const Layout kPlusB{R"L(("+B"))L"};
const Layout kOtherA{R"L(("XA"))L"};
const Layout kOtherB{R"L(("XB"))L"};
// The slash closes a first record that has no characters at all, not even a control; " B" is then
// a second record.
const Layout kEmptyThenB{R"L((/, " B"))L"};

// Records are written in order within one case, so a case tests how a control acts on the line the
// record before it left open. The source text says where the expected bytes come from and is shown
// when the case fails.
struct ControlCase {
  std::vector<const Layout*> records;
  const char* want;
  const char* source;
};

// The pairs with and without an open line show which controls depend on it. Blank and 0 write one
// "\n" fewer when no line is open, while 1 writes "\n\f" and + writes "\r" either way.
const ControlCase kControl[] = {
    {{&kBlankA}, "A", "design: blank with no line open writes nothing before"},
    {{&kBlankA, &kBlankB}, "A\nB", "design: blank ends the open line"},
    {{&kZeroA}, "\nA", "design edge case: control 0 first gives one empty line, not two"},
    {{&kBlankA, &kZeroB}, "A\n\nB", "design: 0 ends the line and leaves one empty line"},
    {{&kOneA}, "\n\fA", "design: 1 starts a new page"},
    {{&kBlankA, &kOneB}, "A\n\fB", "design: 1 after an open line"},
    {{&kBlankA, &kPlusB}, "A\rB", "design: + overprints the current line"},
    {{&kPlusA}, "\rA", "design: + with no line open"},
    {{&kOtherA}, "A", "design: any other character acts as blank and is consumed"},
    {{&kBlankA, &kOtherB}, "A\nB", "design: any other character acts as blank"},
    {{&kEmptyThenB}, "\nB", "design: an empty record is an empty line"},
    {{&kBlankA, &kEmptyThenB}, "A\n\nB", "design: an empty record after an open line"},
};

TEST_F(ListingBytes, CarriageControl) {
  for (const auto& c : kControl) {
    SCOPED_TRACE(c.source);
    restart();
    for (const Layout* record : c.records) WRITE(*record);
    EXPECT_EQ(bytes(), c.want);
  }
}

// A run on another thread makes its listing into a piece; once its place
// in the listing has come it is handed the stream and writes the rest in
// place, a piece of its own among them. The bytes must be those of the same
// records made in line, whatever the carriage controls at the hand-over.
struct HandoverCase {
  // The groups are listed in output order. The test's own thread writes before and after; worker
  // threads write the three between, first into the piece, then with the stream handed over, then
  // into a second piece appended to the first.
  std::vector<const Layout*> before, madeBeforeHandover, madeAfter, appendedAfter, after;
  const char* source;
};

// 100 records of 901 bytes: pieces that take more than one block of their
// bytes (64 KB).
const Layout kLong{R"L((" ", 900X, "L"))L"};
// One layout written 100 times gives at least 90,100 bytes, over 65,536 but under twice that. The
// closing "L" matters: without it the 900 blanks would be trailing ones and would be dropped.
const std::vector<const Layout*> kManyLong(100, &kLong);

const HandoverCase kHandover[] = {
    {{&kBlankA}, {&kBlankB, &kZeroA}, {&kPlusB}, {&kOneA, &kBlankB}, {&kBlankA},
     "hand: records both before and after the hand-over"},
    {{&kBlankA}, {}, {&kZeroB, &kBlankA}, {}, {&kOneB}, "hand: nothing made before it"},
    {{}, {&kZeroA}, {}, {}, {&kBlankB}, "hand: no line open at the hand-over, nothing after it"},
    {{}, {}, {}, {&kZeroA, &kBlankB}, {&kPlusA}, "hand: only an appended piece"},
    {{}, {}, {&kBlankA}, {}, {&kBlankB}, "hand: the line the piece left open is open after it"},
    {{&kBlankA}, kManyLong, {&kZeroB}, kManyLong, {&kBlankA},
     "hand: a piece of two blocks handed over, one of two blocks appended"},
};

// Records go wherever the calling thread's listing currently goes, the stream or a piece, so the
// same helper serves both runs of the comparison below.
void writeAll(const std::vector<const Layout*>& records) {
  for (const Layout* record : records) WRITE(*record);
}

TEST_F(ListingBytes, APieceHandedTheStreamWritesItsRecordsInPlace) {
  for (const auto& c : kHandover) {
    SCOPED_TRACE(c.source);
    restart();
    writeAll(c.before);
    writeAll(c.madeBeforeHandover);
    writeAll(c.madeAfter);
    writeAll(c.appendedAfter);
    writeAll(c.after);
    // The same records written on one thread straight to the stream are the reference. They must
    // be copied out here, because restart() clears the stream for the second run.
    const std::string inLine = bytes();

    restart();
    writeAll(c.before);
    // Declared before the piece that points to it, so it is destroyed after it.
    ListingHandover handover;
    ListingPiece piece;
    piece.handover = &handover;
    // Joining before the hand-over means that no two threads touch the piece at once. The rest is
    // made on a fresh thread, so whether a line is open has to travel with the piece and not with
    // the thread that started it.
    std::thread([&] {
      collectListingInto(&piece);
      writeAll(c.madeBeforeHandover);
    }).join();
    // Called only once the records of before are in the stream, since from here on the piece's
    // records follow them directly.
    handListingStream(piece);
    std::thread([&] {
      collectListingInto(&piece);
      writeAll(c.madeAfter);
      ListingPiece own;
      collectListingInto(&own);
      writeAll(c.appendedAfter);
      // The thread must collect into the outer piece again before the append; own is then added
      // after the records of madeAfter. The append also has to come before the lambda ends,
      // because own is local to it.
      collectListingInto(&piece);
      appendListingPiece(own);
    }).join();
    // The stream comes back before this thread writes again. The append that follows must not
    // repeat records already written in place, and must leave the open-line state right for after:
    // a "+" record there overprints the piece's last line. Comparing with inLine checks both.
    takeListingStreamBack(piece);
    appendListingPiece(piece);
    writeAll(c.after);
    EXPECT_EQ(bytes(), inLine);
  }
}

TEST_F(ListingBytes, ClosingLineEndsAnOpenLineFirst) {
  WRITE(kBlankA);
  endListing();
  EXPECT_EQ(bytes(), "A\nStop - Program terminated.\n");
}

TEST_F(ListingBytes, ClosingLineWithNoLineOpen) {
  endListing();
  EXPECT_EQ(bytes(), "Stop - Program terminated.\n");
}

// The closing line ends itself with "\n", so the blank control that follows has no line to end and
// "A" comes without a second "\n".
TEST_F(ListingBytes, ClosingLineLeavesNoLineOpen) {
  endListing();
  WRITE(kBlankA);
  EXPECT_EQ(bytes(), "Stop - Program terminated.\nA");
}

// Needs no fixture, as it looks at the exception and not at the listing. The text is compared by
// content, not by pointer, and an exception of another type would escape the handler and fail the
// test.
TEST(StopProgram, ThrowsTheProgramStopWithTheLimit) {
  try {
    stopProgram("NO CONVERGENCE IN W (W(Z)-1603,1630)");
    FAIL() << "stopProgram returned";
  } catch (const ProgramStop& stop) {
    EXPECT_STREQ(stop.limit, "NO CONVERGENCE IN W (W(Z)-1603,1630)");
  }
}

// ---------------------------------------------------------------- formatted prints

const Layout TERFLD_219{R"L((" AK    =", E15.7, " TERFLD-219"))L"};

// ".2094395E-01" has 12 characters, with no zero before the point, so E15.7 puts three blanks in
// front of it.
TEST_F(ListingBytes, OneRecordWithAField) {
  WRITE(TERFLD_219, 0.02094395);
  EXPECT_EQ(bytes(), "AK    =   .2094395E-01 TERFLD-219");
}

const Layout TERFLD_242{R"L((" HRR=", 7E15.7, /, (4X, 7E15.7), /, " TERFLD-242"))L"};

// E15.7 of 1 to 16, by hand.
const char* const kE157[] = {
    "   .1000000E+01", "   .2000000E+01", "   .3000000E+01", "   .4000000E+01",
    "   .5000000E+01", "   .6000000E+01", "   .7000000E+01", "   .8000000E+01",
    "   .9000000E+01", "   .1000000E+02", "   .1100000E+02", "   .1200000E+02",
    "   .1300000E+02", "   .1400000E+02", "   .1500000E+02", "   .1600000E+02",
};

// Both ends are included and must lie within 1 to 16, because value i is found at index i - 1.
std::string fieldsFrom(int first, int last) {
  std::string s;
  for (int i = first; i <= last; ++i) s += kE157[i - 1];
  return s;
}

struct ReversionCase {
  int values;
  std::string want;
  const char* source;
};

// Output stops at the first field that finds no value, not at the last value used. With 7 values
// the slash and the 4X are still passed before the next E15.7 stops the print, and those blanks
// are dropped as trailing. With 16 values, 7 + 7 are used when the layout ends; the last two go
// through the group again, which stops at its third field, before a second tag.
TEST_F(ListingBytes, ReversionAndValuesRunningOut) {
  const ReversionCase cases[] = {
      {0, "HRR=", "design: no value prints only HRR="},
      {1, "HRR=" + fieldsFrom(1, 1), "design: one value, never the tag"},
      {7, "HRR=" + fieldsFrom(1, 7) + "\n",
       "design: the slash before the next field still ends the record, leaving an empty one"},
      {9, "HRR=" + fieldsFrom(1, 7) + "\n   " + fieldsFrom(8, 9),
       "design: two on the second line after three visible blanks"},
      {16, "HRR=" + fieldsFrom(1, 7) + "\n   " + fieldsFrom(8, 14) + "\nTERFLD-242\n   " + fieldsFrom(15, 16),
       "design: the layout's end with values left passes the tag, then reverts to the group"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    restart();
    std::vector<double> heights;
    for (int i = 1; i <= c.values; ++i) heights.push_back(i);
    // A span supplies its elements one by one, as if each had been passed separately; an empty
    // span supplies no value.
    WRITE(TERFLD_242, std::span<const double>(heights));
    EXPECT_EQ(bytes(), c.want);
  }
}

const Layout PSTART_922{R"L((I5, I9, 3(6X, "(", E14.7, ",", E14.7, ")"), " PSTART-922"))L"};

// No literal supplies the control here, so the first column of I5 does: "    3" loses one blank
// and prints as "   3". A five-digit value would lose its first digit this way. The three groups
// take six values, two for each complex number.
TEST_F(ListingBytes, RepeatedGroupInsideALayout) {
  WRITE(PSTART_922, int4{3}, int4{12}, cplx(1.0, -2.0), cplx(0.5, 0.0), cplx(-0.25, 1.0E-3));
  EXPECT_EQ(bytes(),
            "   3       12"
            "      (  .1000000E+01, -.2000000E+01)"
            "      (  .5000000E+00,  .0000000E+00)"
            "      ( -.2500000E+00,  .1000000E-02)"
            " PSTART-922");
}

// The first group uses both parts of the only complex value. The second still writes its six
// blanks and "(", then stops at E14.7, so neither its comma nor its ")" appears.
TEST_F(ListingBytes, ValuesRunningOutInsideAGroupStillPrintTheLiteralsBeforeTheNextField) {
  WRITE(PSTART_922, int4{3}, int4{12}, cplx(1.0, -2.0));
  EXPECT_EQ(bytes(), "   3       12      (  .1000000E+01, -.2000000E+01)      (");
}

const Layout RESIDH_1547{
    R"L((/, /, /, /, " RESIDUE SERIES ZONE      HT=", E15.7, 6X, "HR=", E15.7, /, 6X, "RANGE", 14X, " FIELD STRENGH", /, 8X, "KM", 15X, "DB ABOVE ", "1 MICROVOLT/M", /, (1X, E14.7, E24.7), " RESIDH-1547"))L"};

// Reversion restarts at the last group and runs on to the end of the layout, so the tag after the
// group is printed with each row. The last row has it too, since no field stands between its
// second value and the tag. In each record the first blank of the X field is the control: 6X shows
// five blanks and 8X seven.
TEST_F(ListingBytes, TrailingGroupRepeatsOncePerRow) {
  const double rows[] = {10.0, 60.5, 20.0, 55.25, 30.0, 50.0};
  WRITE(RESIDH_1547, 50.0, 100.0, std::span<const double>(rows));
  const std::string want = "\n\n\n\n"  // four empty records, the first at program start
                           "RESIDUE SERIES ZONE      HT=   .5000000E+02      HR=   .1000000E+03\n" +
                           blanks(5) + "RANGE" + blanks(14) + " FIELD STRENGH\n" + blanks(7) + "KM" +
                           blanks(15) + "DB ABOVE 1 MICROVOLT/M\n" +
                           "  .1000000E+02" + blanks(12) + ".6050000E+02 RESIDH-1547\n" +
                           "  .2000000E+02" + blanks(12) + ".5525000E+02 RESIDH-1547\n" +
                           "  .3000000E+02" + blanks(12) + ".5000000E+02 RESIDH-1547";
  EXPECT_EQ(bytes(), want);
}

const Layout GROUND_CONSTANTS{
    R"L((/, 21X, "GROUND CONSTANTS", /, 25X, "RELATIVE PERMITTIVITY =", F10.3, /, 25X, "CONDUCTIVITY =", 1P, D10.4, 2X, "SIEMENS/METRE"))L"};

TEST_F(ListingBytes, LayoutStartingWithASlashWritesAnEmptyRecordFirst) {
  WRITE(kBlankA);
  WRITE(GROUND_CONSTANTS, 70.0, 5.0);
  EXPECT_EQ(bytes(), "A\n\n" + blanks(20) + "GROUND CONSTANTS\n" + blanks(24) +
                         "RELATIVE PERMITTIVITY =    70.000\n" + blanks(24) +
                         "CONDUCTIVITY =5.0000D+00  SIEMENS/METRE");
}

const Layout MARKER_R{R"L((" ", 73X, "(R)"))L"};
const Layout BLANKS_ONLY{R"L((" ", 73X))L"};

TEST_F(ListingBytes, MarkerStandsInColumns74To76) {
  WRITE(MARKER_R);
  const std::string line = bytes();
  EXPECT_EQ(line, blanks(73) + "(R)");
  EXPECT_EQ(line.substr(73, 3), "(R)");  // columns 74 to 76, counted from 1
}

// The record still counts although nothing of it is visible: its control ends the line holding
// "A", and only then are its 73 blanks dropped.
TEST_F(ListingBytes, BlanksAtTheEndOfARecordAreNotWritten) {
  WRITE(kBlankA);
  WRITE(BLANKS_ONLY);
  EXPECT_EQ(bytes(), "A\n");
}

const Layout ECHO_LINE{R"L(("0===> ", A))L"};
const Layout ECHO_MARKER{R"L((" ===>", A, /, 1X))L"};

// A without a width takes the text at its full length, leading blanks included. The closing 1X is
// used up as the control of a record of its own, which leaves just the final "\n".
TEST_F(ListingBytes, RecordOfOneTrailingBlankIsAnEmptyLine) {
  WRITE(ECHO_LINE, "FREQ ABC");
  WRITE(ECHO_MARKER, "  ***");
  EXPECT_EQ(bytes(), "\n===> FREQ ABC\n===>  ***\n");
}

const Layout TABLE_ROW{R"L((" ", 22X, F7.2, 7X, F7.2, 14X, F7.2))L"};

// String positions count from 0, so they are one less than the columns: the fields start at 22, 22
// + 7 + 7 = 36 and 36 + 7 + 14 = 57. The third value is rounded to fit F7.2.
TEST_F(ListingBytes, TableRowColumns) {
  WRITE(TABLE_ROW, 10.0, 75.3, 120.456);
  const std::string line = bytes();
  EXPECT_EQ(line, blanks(22) + "  10.00" + blanks(7) + "  75.30" + blanks(14) + " 120.46");
  EXPECT_EQ(line.substr(22, 7), "  10.00");  // columns 23 to 29
  EXPECT_EQ(line.substr(36, 7), "  75.30");  // columns 37 to 43
  EXPECT_EQ(line.substr(57, 7), " 120.46");  // columns 58 to 64
}

const Layout TERFLD_229{
    R"L((" NES   =(", E14.7, ",", E14.7, ")", /, " PSI0  =(", E14.7, ",", E14.7, ")", " TERFLD-229"))L"};

// The real part goes first, and each part is edited by its own E14.7.
TEST_F(ListingBytes, ComplexValueTakesTwoFields) {
  WRITE(TERFLD_229, cplx(70.0, -90000.0), cplx(0.25, -0.5));
  EXPECT_EQ(bytes(),
            "NES   =(  .7000000E+02, -.9000000E+05)\n"
            "PSI0  =(  .2500000E+00, -.5000000E+00) TERFLD-229");
}

const Layout SCALED{R"L((" A", 1P, E11.4, (" B", E11.4)))L"};
const Layout UNSCALED{R"L((" C", E11.4))L"};

TEST_F(ListingBytes, ScaleFactorHoldsAcrossRecordsAndEndsWithThePrint) {
  WRITE(SCALED, 1.5, 2.5, 3.5);
  WRITE(UNSCALED, 1.5);
  EXPECT_EQ(bytes(), "A 1.5000E+00 B 2.5000E+00\nB 3.5000E+00\nC  .1500E+01");
}

const Layout ONE_F{R"L((" X=", F7.2))L"};
const Layout ONE_I{R"L((" N=", I5))L"};
const Layout ONE_A{R"L((" K=", A4))L"};
const Layout ONE_E{R"L((" X=", E15.7))L"};
const Layout NO_FIELD{R"L((" TEXT ONLY"))L"};
const Layout FIELD_BEFORE_GROUP{R"L((E15.7, (" X")))L"};

// Values are not converted to suit a field: an integer is refused by F7.2 just as text is. Only
// the exception is checked, not what may have been written before it.
TEST_F(ListingBytes, ValueOfTheWrongKindIsAProgrammingError) {
  EXPECT_THROW(WRITE(ONE_F, int4{1}), std::logic_error);
  EXPECT_THROW(WRITE(ONE_F, "1.0"), std::logic_error);
  EXPECT_THROW(WRITE(ONE_I, 1.5), std::logic_error);
  EXPECT_THROW(WRITE(ONE_A, 1.0), std::logic_error);
  EXPECT_THROW(WRITE(ONE_E, "TEXT"), std::logic_error);
}

// In the second layout E15.7 takes 1.0, and reversion then goes to the group (" X"), which has no
// field. 2.0 could not be taken however often the group was repeated, so the print has to throw.
TEST_F(ListingBytes, ValuesLeftWithNoFieldToTakeThemIsAnErrorNotALoop) {
  EXPECT_THROW(WRITE(NO_FIELD, 1.0), std::logic_error);
  EXPECT_THROW(WRITE(FIELD_BEFORE_GROUP, 1.0, 2.0), std::logic_error);
}

// ---------------------------------------------------------------- list-directed lines

TEST_F(ListingBytes, ListNameAndIntegerZero) {
  PRINT("XX", int4{0});
  EXPECT_EQ(bytes(), "XX" + blanks(11) + "0");  // design edge case
}

struct ListRealCase {
  double x;
  std::string want;  // the 24-column field
  const char* source;
};

// From 1 up to, but not including, 10^7 the F form is used; other finite values, zero included,
// take the E form. Only 16 significant digits are kept and zeros fill the rest, so 123.456 does
// not show the tail of its binary value. The digits come from the stored double: that of 2/3 lies
// just below it, so the last digit is 6 where the exact fraction would round to 7.
TEST_F(ListingBytes, ListDirectedDoubles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const ListRealCase cases[] = {
      {1.0, blanks(7) + "1.000000000000000", "design: F24.15 for one digit before the point"},
      {-2.5, blanks(6) + "-2.500000000000000", "hand: negative, F24.15"},
      {123.456, blanks(5) + "123.456000000000000", "hand: 16 digits, zeros beyond"},
      {9999999.5, " 9999999.500000000000000", "hand: seven digits before the point is F"},
      {12345678.0, "  1.234567800000000E+007", "hand: eight digits is 1PE24.15"},
      {1.0E7, "  1.000000000000000E+007", "hand: 10^7 has eight digits"},
      {1.2345E-4, "  1.234500000000000E-004", "design example"},
      {0.0, "  0.000000000000000E+000", "design example: zero"},
      {0.5, "  5.000000000000000E-001", "below 1 has no digit before the point: E form"},
      {2.0 / 3.0, "  6.666666666666666E-001", "hand: 16 digits of 2/3 end in 6 (the 17th is 2)"},
      {1.0E100, "  1.000000000000000E+100", "hand: three-digit exponent with the letter"},
      {-1.0E-300, " -1.000000000000000E-300", "hand: negative, negative exponent"},
      {nan, blanks(21) + "NaN", "non-finite"},
      {-inf, blanks(20) + "-Inf", "non-finite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    restart();
    PRINT(c.x);
    EXPECT_EQ(bytes(), c.want) << "x = " << c.x;
  }
}

// Each part picks its own form, F for 1.0 and E for -0.5. With brackets and comma that is 17 + 23
// + 3 = 43 characters, so 8 blanks fill the 51 columns.
TEST_F(ListingBytes, ListComplexItem) {
  PRINT("P0(M)", cplx(1.0, -0.5), "PSTART-899");
  // (, 17 + 23 characters of the parts without their leading blanks, ), in 51 columns.
  EXPECT_EQ(bytes(), "P0(M) " + blanks(8) + "(1.000000000000000,-5.000000000000000E-001) PSTART-899");
}

// Names and values are separate items, so a line may end between them, as after FREQ. The item
// that opens a new line has no visible separator, which is why its value starts with only its own
// padding.
TEST_F(ListingBytes, RunDriverEchoTakesFiveLines) {
  const int4 IG = 0, IDEBUG = 0, IPOLRN = 1, JR = 1, JT = 1, JHT = 1;
  const double FREQ = 1.0, EPSLON = 70.0, SIGMA = 5.0, DMIN = 10.0, DSTEP = 10.0, DMAX = 200.0;
  PRINT("IG", IG, "IDEBUG", IDEBUG, "IPOLRN", IPOLRN, "FREQ", FREQ, "EPSLON", EPSLON, "SIGMA", SIGMA, "DMIN",
        DMIN, "DSTEP", DSTEP, "DMAX", DMAX, "JR", JR, "JT", JT, "JHT", JHT, "TERFLD-198");
  const std::string i0 = blanks(10) + "0", i1 = blanks(10) + "1";
  // Columns used after the control character: 57, 62, 60, 72, 38; the next
  // item's blank and field would reach column 80 or beyond.
  const std::string want = "IG " + i0 + " IDEBUG " + i0 + " IPOLRN " + i1 + " FREQ\n" +  //
                           blanks(7) + "1.000000000000000 EPSLON " + blanks(6) + "70.000000000000000 SIGMA\n" +
                           blanks(7) + "5.000000000000000 DMIN " + blanks(6) + "10.000000000000000 DSTEP\n" +
                           blanks(6) + "10.000000000000000 DMAX " + blanks(5) + "200.000000000000000 JR " + i1 +
                           " JT\n" +  //
                           i1 + " JHT " + i1 + " TERFLD-198";
  EXPECT_EQ(bytes(), want);
}

struct LineEdgeCase {
  int nameLength;
  std::string want;
  const char* source;
};

// The room left is 79 less the columns used, and an item with its separator must be strictly
// smaller. After 66 letters, 12 < 13 fits; after 67, 12 < 12 does not. The 90-letter name uses
// more than the whole line, and that must count as no room left, so the 7 moves to a new line.
TEST_F(ListingBytes, ListLineBreaksWhenTheItemIsNotSmallerThanTheRest) {
  const LineEdgeCase cases[] = {
      {66, std::string(66, 'N') + " " + blanks(10) + "7", "hand: 1 + 11 columns < 13 left: same line"},
      {67, std::string(67, 'N') + "\n" + blanks(10) + "7", "hand: 1 + 11 columns = 12 left: new line"},
      {90, std::string(90, 'N') + "\n" + blanks(10) + "7", "hand: a first item wider than the line stays whole"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    restart();
    const std::string name(static_cast<std::size_t>(c.nameLength), 'N');
    PRINT(name, int4{7});
    EXPECT_EQ(bytes(), c.want);
  }
}

// List-directed and formatted output share one open-line state: PRINT leaves its line open, the
// blank control of the next record ends it, and endListing() ends that record's line in turn.
TEST_F(ListingBytes, ListLineIsEndedBeforeTheNextRecord) {
  PRINT("DH", 2.0, "RESIDH-1140");
  WRITE(kBlankB);
  endListing();
  EXPECT_EQ(bytes(), "DH " + blanks(7) + "2.000000000000000 RESIDH-1140\nB\nStop - Program terminated.\n");
}

}  // namespace
}  // namespace terfld
