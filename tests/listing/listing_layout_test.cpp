// Parsing of print layouts: the flat item list, group links, reversion
// point, and the caret message of a malformed text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "listing/listing.h"

namespace terfld {
namespace {

using Kind = Layout::Item::Kind;

// The repeat count of 7E15.7 stays in n of one Field item and the outermost parentheses give no
// item, so the layout comes to nine items, numbered 0 to 8. What n holds depends on the kind: 7
// repeats for the field, 1 for a group written without a count, 4 blanks for 4X.
TEST(LayoutParse, LiteralsFieldsAndGroupsBecomeAFlatList) {
  const Layout layout{R"L((" HRR=", 7E15.7, /, (4X, 7E15.7), /, " TERFLD-242"))L"};
  const std::vector<Layout::Item>& items = layout.items();
  // The checks below index the vector directly, so a wrong size has to end the test here rather
  // than let them read past its end.
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[0].kind, Kind::Literal);
  EXPECT_EQ(items[0].text, " HRR=");
  EXPECT_EQ(items[1].kind, Kind::Field);
  EXPECT_EQ(items[1].edit, 'E');
  EXPECT_EQ(items[1].n, 7);
  EXPECT_EQ(items[1].w, 15);
  EXPECT_EQ(items[1].d, 7);
  EXPECT_EQ(items[2].kind, Kind::Slash);
  EXPECT_EQ(items[3].kind, Kind::GroupOpen);
  EXPECT_EQ(items[3].n, 1);
  // A group's two items hold each other's index. The group opens at 3 and holds 4X at 4 and 7E15.7
  // at 5, so its close stands at 6 and points back to 3.
  EXPECT_EQ(items[3].match, 6);
  EXPECT_EQ(items[4].kind, Kind::Blanks);
  EXPECT_EQ(items[4].n, 4);
  EXPECT_EQ(items[6].kind, Kind::GroupClose);
  EXPECT_EQ(items[6].match, 3);
  EXPECT_EQ(items[7].kind, Kind::Slash);
  EXPECT_EQ(items[8].text, " TERFLD-242");
  // The reversion point is an index into items(). It names the GroupOpen item itself, so a print
  // that starts over there meets the group's repeat count again.
  EXPECT_EQ(layout.reversion(), 3);  // the group (4X, 7E15.7)
  EXPECT_TRUE(layout.reversionHasField());
}

// By hand, the nine items from "0M" to "HCH" take indices 0 to 8, the outer group opens at 9 and
// closes at 22, and the nested one opens at 13 and closes at 20. A parser that kept the last
// parenthesis opened, whatever its depth, would report 13 in place of 9.
TEST(LayoutParse, ReversionIsTheLastOutermostGroupNotANestedOne) {
  // RESIDH-1354: the outer 9( ... ) holds a nested 3( ... ).
  const Layout layout{
      R"L(("0M", 20X, "P0", 35X, "SM1", 34X, "FID", 24X, "HCH", 9(/, 1X, I1, 3(6X, "(", E14.7, ",", E14.7, ")"), E17.7), /, " RESIDH-1354"))L"};
  const std::vector<Layout::Item>& items = layout.items();
  // The index is taken from the layout instead of being written as a number, so the checks below
  // it are relative to this group and hold whatever stands before it.
  const int outer = layout.reversion();
  ASSERT_EQ(items[outer].kind, Kind::GroupOpen);
  EXPECT_EQ(items[outer].n, 9);
  const int inner = outer + 4;  // after /, 1X, I1
  ASSERT_EQ(items[inner].kind, Kind::GroupOpen);
  EXPECT_EQ(items[inner].n, 3);
  // Following match twice must lead back to the start. This proves that the inner open was paired
  // with its own close and not with that of the outer group.
  EXPECT_EQ(items[items[inner].match].match, inner);
  EXPECT_EQ(items[items[outer].match].kind, Kind::GroupClose);
  EXPECT_EQ(items[outer].match, items[inner].match + 2);  // E17.7 lies between the closes
}

// With no inner group the reversion point is item 0, the first item and not a GroupOpen. The
// second result tells whether a field can be met again from the reversion point on. It is what
// separates a layout that can take further values from one that would repeat its text without
// using any up.
TEST(LayoutParse, WithoutGroupTheLayoutRevertsToItsStart) {
  const Layout layout{R"L((" AK    =", E15.7, " TERFLD-219"))L"};
  EXPECT_EQ(layout.reversion(), 0);
  EXPECT_TRUE(layout.reversionHasField());
  const Layout text{R"L(("0TERM OF RESIDUE SERIES TOO BIG.DECREASE DSTEP", " RESIDH-1451"))L"};
  EXPECT_FALSE(text.reversionHasField());
  // A field before the last group does not count: values left could not be taken.
  const Layout fieldBefore{R"L((E15.7, (" X")))L"};
  EXPECT_FALSE(fieldBefore.reversionHasField());
}

// The text packs the terse spellings together: a doubled quote, a scale factor joined to its
// field, slashes without commas and a negative factor. They come out as ten items, the same as if
// commas had stood between them, with 1P and E24.15 as two separate items at 1 and 2.
TEST(LayoutParse, ScaleFactorSlashAndQuoteNotation) {
  const Layout layout{R"L(("IT""S", 1PE24.15/-2P, A, A8, I11//))L"};
  const std::vector<Layout::Item>& items = layout.items();
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0].text, "IT\"S");  // a doubled quote is one quote
  EXPECT_EQ(items[1].kind, Kind::Scale);
  EXPECT_EQ(items[1].n, 1);
  EXPECT_EQ(items[2].edit, 'E');  // no comma needed after kP
  EXPECT_EQ(items[3].kind, Kind::Slash);  // nor around a slash
  EXPECT_EQ(items[4].kind, Kind::Scale);
  // The sign is kept in n, which is therefore not a plain count for a Scale item.
  EXPECT_EQ(items[4].n, -2);
  EXPECT_EQ(items[5].edit, 'A');
  // A width of 0 stands for an A written without one. It cannot be confused with a written width,
  // because a zero width such as I0 is refused as malformed.
  EXPECT_EQ(items[5].w, 0);  // plain A
  EXPECT_EQ(items[6].w, 8);
  EXPECT_EQ(items[7].edit, 'I');
  EXPECT_EQ(items[7].w, 11);
  EXPECT_EQ(items[8].kind, Kind::Slash);  // the two slashes of //
  EXPECT_EQ(items[9].kind, Kind::Slash);
}

// Every layout the program prints with, as its routines write them.
const char* const kProgramLayouts[] = {
    R"L(("0*** UNRECOGNISED KEY", 2X, A8, "IN INPUT.RECORD READS:"))L",
    R"L(("0***MISPLACED NUMBER", 1P, G10.3, "IN INPUT.RECORD READS:"))L",
    R"L(("0***NUMBER IN ERROR AFTER KEY ", A4, ".RECORD READS:"))L",
    R"L(("***", I8, "ERRORS FOUND IN INPUT -PROGRAM NOT RUN"))L",
    R"L((" +++ Comment: ", A))L",
    R"L(("0===> ", A))L",
    R"L((" ===>", A, /, 1X))L",
    R"L((" ", "******TERFLD  (RELEASE 2 AT 23/10/1985 )********"))L",
    R"L((" ", /, " ", "TERFLD COMPUTES FIELD STRENGTH-DISTANCE VARIATIONS", /, " FOR A HOMOGENEOUS CURVED EARTH WITH EXPONENTIALLY", /, " DECREASING REFRACTIVE INDEX"))L",
    R"L(("1VERTICAL POLARISATION", " TERFLD-201"))L",
    R"L(("1HORIZONTAL POLARISATION", " TERFLD-203"))L",
    R"L((" FREQUENCY=", E15.7, "  MHZ", /, " GROUND CONSTANTS      EPSLON=", E15.7, "      SIGMA=", E15.7, "  S/M", " TERFLD-205"))L",
    R"L((/, 21X, "GROUND CONSTANTS", /, 25X, "RELATIVE PERMITTIVITY =", F10.3, /, 25X, "CONDUCTIVITY =", 1P, D10.4, 2X, "SIEMENS/METRE"))L",
    R"L((/, 21X, "VERTICAL POLARISATION"))L",
    R"L((/, 21X, "HORIZONTAL POLARISATION"))L",
    R"L((" AK    =", E15.7, " TERFLD-219"))L",
    R"L((" NES   =(", E14.7, ",", E14.7, ")", /, " PSI0  =(", E14.7, ",", E14.7, ")", " TERFLD-229"))L",
    R"L(("0TERMINAL HEIGHTS IN METRES", /, " HRR=", 7E15.7, /, (4X, 7E15.7), /, " TERFLD-242"))L",
    R"L((" HTT=", 7E15.7, /, (4X, 7E15.7), /, " TERFLD-245,259"))L",
    R"L(("0MODIFIED TERMINAL HEIGHTS", /, " HR=", 7E15.7, /, (4X, 7E15.7), /, " TERFLD-256"))L",
    R"L((/, 21X, "MINIMUM DISTANCE =", F10.3, 2X, "KILOMETRES", /, 21X, "MAXIMUM DISTANCE =", F10.3, 2X, "KILOMETRES", /, 21X, "DSTEP            =", F10.3, 2X, "KILOMETRES"))L",
    R"L((/, /, 21X, "FREQUENCY =", F9.3, " MHZ", /, /, 21X, "TRANSMITTER HEIGHT =", F8.1, 2X, "METRES", /, 21X, "RECEIVER HEIGHT    =", F8.1, 2X, "METRES", /, /, 21X, "DISTANCE      FIELD STRENGTH     BASIC TRANSMISSION LOSS", /, 21X, "   KM            DB(UV/M)               DB"))L",
    R"L((" ", 73X, "(R)"))L",
    R"L((" ", 22X, F7.2, 7X, F7.2, 14X, F7.2))L",
    R"L(("0NS=", E15.7, "   HSCALE=", E15.7, "   DEL=", E15.7, "   SC=", E15.7, "   K0=", E15.7, /, " PROF-329"))L",
    R"L((/, /, 21X, "ATMOSPHERIC CONSTANTS", /, 25X, "REFRACTIVITY =", F6.2, 2X, "(N-UNITS)", /, 25X, "SCALE HEIGHT =", F6.3, 2X, "KM"))L",
    R"L((" MODIFIED VALUES FOR VERTICAL POLARISATION   DEL=", E15.7, "   K0=", E15.7, " MODIFY-368"))L",
    R"L(("0M", 20X, "P0", 35X, "SM1", 34X, "FID", 24X, "HCH", 9(/, 1X, I1, 3(6X, "(", E14.7, ",", E14.7, ")"), E17.7), /, " RESIDH-1354"))L",
    R"L(("0LR", 7X, "HR(LR)", 3(17X, "HTGR(", I1, ",LR)", 7X), " RESIDH-1413"))L",
    R"L(((I3, E17.7, 3(3X, "(", E14.7, ",", E14.7, ")")), " RESIDH-1417,1425"))L",
    R"L(("0LT", 7X, "HT(LT)", 3(17X, "HTGT(", I1, ",LT)", 7X), " RESIDH-1421"))L",
    R"L((" DMAX=", E15.7, " IS LESS THAN DH=", E15.7, " RESIDH-1142"))L",
    R"L((" M=", I2, " NAF=", I1, " NA=", I3, " DA  =", E14.7, " TERMLG=(", E14.7, ",", E14.7, ")", " RESIDH-1446"))L",
    R"L(("0TERM OF RESIDUE SERIES TOO BIG.DECREASE DSTEP", " RESIDH-1451"))L",
    R"L((" M=", I2, 3X, "EPS6=", E14.7, " TERM  =(", E14.7, ",", E14.7, ") SERIES=(", E14.7, ",", E14.7, ")  RESIDH-1472"))L",
    R"L((" M=", I2, 3X, "EPS =", E14.7, " AITKEN=(", E14.7, ",", E14.7, ") RESIDH-1481"))L",
    R"L((" M=", I2, 13X, "EDB =", E14.7, " BC    =(", E14.7, ",", E14.7, ")", " RESIDH-1520"))L",
    R"L((/, /, /, /, " RESIDUE SERIES ZONE      HT=", E15.7, 6X, "HR=", E15.7, /, 6X, "RANGE", 14X, " FIELD STRENGH", /, 8X, "KM", 15X, "DB ABOVE ", "1 MICROVOLT/M", /, (1X, E14.7, E24.7), " RESIDH-1547"))L",
    R"L((" WARNING.MINIMUM ALLOWED STEP SIZE.ERR2=", E15.7, " X1=(", E14.7, ",", E14.7, ")", /, " YF", (1X, 8E15.7), " RUNKT2-673,685"))L",
    R"L((" TERM=(", E14.7, ",", E14.7, ")   H1(", I1, ")=(", E14.7, ",", E14.7, ")", " TPOINT-528"))L",
    R"L(("0ITERAT", 3X, "MSTEP", 18X, "P0(", I1, ")", 33X, "Z0", 35X, "XI", " PSTART-846"))L",
    R"L((I5, I9, 3(6X, "(", E14.7, ",", E14.7, ")"), " PSTART-922"))L",
    R"L((" HA=(", E14.7, ",", E14.7, ")   HB=(", E14.7, ",", E14.7, ")   H1=(", E14.7, ",", E14.7, ")", /, "HR-1107"))L",
    R"L((" FIA=", 4E14.7, " FIB=", 4E14.7, " MSTEP=", I3, /, " HR-1112"))L",
    R"L((" RB =", 4E14.7, " R0 =", 4E14.7, " MSTEP=", I3, /, " HR-1123"))L",
    R"L((" ITER=", I1, "   ERR=", E15.7, /, " DP0=(", E14.7, ",", E14.7, ")   DDP0=(", E14.7, ",", E14.7, ")   P0(", I1, ")=(", E14.7, ",", E14.7, ")", /, " HR-1138"))L",
    R"L(("0TAUD=(", E14.7, ",", E14.7, ")   TAUR=(", E14.7, ",", E14.7, ")   TAUP=(", E14.7, ",", E14.7, ")", /, " FLATX3-1911"))L",
    R"L((15X, "FS", 34X, "TERMS", /, 1X, 2("(", E14.7, ",", E14.7, ")", 6X), /, " FLATX3-1921"))L",
    R"L((1X, 2("(", E14.7, ",", E14.7, ")", 6X), " FLATX3-1936"))L",
    R"L((17X, "FD", 30X, "TERMD", 29X, "FR", 30X, "TERMR", " FLATX3-1947"))L",
    R"L((1X, 4(2X, "(", E14.7, ",", E14.7, ")"), /, " FLATX3-1954"))L",
    R"L(("0F=(", E12.5, ",", E12.5, ") TERM=(", E12.5, ",", E12.5, ") U=(", E12.5, ",", E12.5, ") D=", E14.7, " EDB=", E14.7, /, " FLATX3-1965"))L",
    R"L((/, /, " NEAR ZONE USING FLATX3   TERMINAL HEIGHTS=", 2E15.7, " M", /, 6X, "RANGE", 14X, "FIELD STRENGTH", /, 8X, "KM", 15X, "DB ABOVE 1 MICROVOLT/M", /, (1X, E14.7, E24.7), "FLATX3-1992"))L",
    R"L(("0AI =", 6E15.7, /, 5X, 6E15.7, /, " YCALC-1819"))L",
    R"L(("0ALP=", 6E15.7, /, 5X, 8E15.7, /, " YCALC-1831"))L",
    R"L(("0BET=", 8E15.7, /, " YCALC-1842"))L",
    R"L(("0GAM=", 8E15.7, /, (5X, 8E15.7), /, " YCALC-1852"))L",
    R"L(("0A  =", 8E15.7, /, " YCALC-1861"))L",
    R"L(("0", 14X, "YD(N)", 27X, "YR(1,N)", 26X, "YR(2,N)", 26X, "YR(3,N)", /, 4(2X, "(", E14.7, ",", E14.7, ")"), /, " YCALC-1884"))L",
    R"L((" A=", 8E15.7, /, (3X, 8E15.7), " JCALC-1669,1692"))L",
    R"L((" B=", 8E15.7, /, (3X, 8E15.7), " JCALC-1671"))L",
    R"L((" TAU=(", E14.7, ",", E14.7, ")   J=", 6E15.7, /, (11X, 8E15.7), /, " JCALC-1696"))L",
    R"L((" JRP=", 8E15.7, /, (5X, 8E15.7), /, " JCALC-1781"))L",
    R"L((" JRP HAS NOT CONVERGED", " JCALC-1763"))L",
    R"L((1X, I3, 3(3X, "(", E14.7, ",", E14.7, ")"), " W(Z)-1599,1627"))L",
    R"L((" W=(", E14.7, ",", E14.7, ")", " W(Z)-1608,1634"))L",
    R"L((" NO CONVERGENCE IN W", " W(Z)-1603,1630"))L",
    R"L((/, /, /, /, " GEOMETRICAL OPTICS FIELD FROM GEOMOP", /, "  HT=", E14.7, "M  HR=", E14.7, "M  DC=", E14.7, "KM  DH=", E14.7, "KM  DL=", E14.7, "KM  DZ=", E14.7, "KM", /, /, 7X, "D", 15X, "E", 14X, "EFS", 14X, "ED", 14X, "ER", 13X, "EMAX", 12X, "EMIN", 11X, "PHDIFF", /, 7X, "KM", 6(14X, "DB"), 14X, "2*PI", /, " GEOMOP-2238"))L",
    R"L((E15.7, 7E16.7, " GEOMOP-2304"))L",
    R"L((/, /, 21X, "FREQUENCY =", F9.3, " MHZ", /, /, 21X, "TRANSMITTER HEIGHT =", F8.1, 2X, "METRES", /, 21X, "RECIEVER HEIGHT    =", F8.1, 2X, "METRES", /, /, 21X, "DISTANCE      FIELD STRENGTH     BASIC TRANSMISSION LOSS", /, 21X, "   KM            DB(UV/M)               DB", 11X, A4))L",
    R"L((" DHIGH HAS NOT CONVERGED IN RAY", " RAY-2130"))L",
    R"L((" D=", E14.7, "   P0(", I1, ")=(", E14.7, ",", E14.7, ")", " RAY-2143"))L",
    R"L((" ITER=", I1, "   DP0=(", E14.7, ",", E14.7, ")   P0(", I1, ")=(", E14.7, ",", E14.7, ")   H1=(", E14.7, ",", E14.7, ")", /, " RAY-2153"))L",
    R"L((" P0(", I1, ") HAS NOT CONVERGED IN RAY"))L",
    R"L((" M=", I1, " P0=(", E9.2, ",", E9.2, ") H1=(", E9.2, ",", E9.2, ") F=(", E9.2, ",", E9.2, ") FDD=(", E9.2, ",", E9.2, ") G=(", E9.2, ",", E9.2, ")", /, " RAY-2171"))L",
    R"L((" M=", I1, " IN COMINT", " COMINT-2043"))L",
    R"L((" COMINT(", I1, ")=(", E14.7, ",", E14.7, ")", " COMINT-2053"))L",
};

// Building a Layout does not parse it. The call of items() is what forces the parse, and without
// it this loop would pass for any text at all. The layout is appended to the failure message
// because the assertion alone would not tell which entry of the table failed.
TEST(LayoutParse, EveryLayoutOfTheProgramParses) {
  for (const char* text : kProgramLayouts) {
    EXPECT_NO_THROW(Layout{text}.items()) << text;
  }
}

// A layout is parsed when first printed with, so a fault in one that a run
// seldom prints (an error message) would show only when that error comes:
// every layout written in the sources, R"L(...)L", is parsed here.
std::vector<std::string> layoutsInSources() {
  // Gathers the text between the raw string delimiters from the source files, without the
  // delimiters themselves. It is a plain text search and not a reading of C++, so an occurrence
  // inside a comment is collected as well.
  std::vector<std::string> found;
  // The pair has to match the delimiter the sources use for layouts. A layout written as an
  // ordinary string or with another delimiter is not found.
  const std::string open = "R\"L(", close = ")L\"";
  // The search stays below src. The malformed layouts further down in this test are written with
  // the same delimiters and would make the parse test fail if they were collected.
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(TERFLD_SOURCE_DIR) + "/src")) {
    if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
    std::stringstream text;
    // The temporary ifstream lives until the end of this statement, which is as long as its buffer
    // is needed. An empty file sets the fail bit of text, which does no harm, as str() still
    // returns an empty string.
    text << std::ifstream(entry.path()).rdbuf();
    const std::string source = text.str();
    // Finds one layout per turn. In R"L((A))L" the opening mark is at 0, so begin is 4, the
    // closing mark is found at 7, and substr(4, 3) gives (A), with the layout's own parentheses
    // kept.
    for (std::size_t at = source.find(open); at != std::string::npos; at = source.find(open, at)) {
      const std::size_t begin = at + open.size(), end = source.find(close, begin);
      // An opening mark without its closing one ends the search of this file and leaves the
      // remaining files to be read.
      if (end == std::string::npos) break;
      found.push_back(source.substr(begin, end - begin));
      // The search goes on from the closing mark, which lies beyond the opening one. Were at left
      // unchanged, the same layout would be found again without end.
      at = end;
    }
  }
  return found;
}

TEST(LayoutParse, EveryLayoutInTheSourcesParses) {
  const std::vector<std::string> layouts = layoutsInSources();
  // Keeps the loop below from passing on an empty list, as it would after a wrong directory or a
  // change of the delimiter. The bound has to come down if the sources ever hold 90 layouts or
  // fewer.
  EXPECT_GT(layouts.size(), 90u);  // the sources hold about a hundred
  for (const std::string& text : layouts) {
    EXPECT_NO_THROW(Layout{text}.items()) << text;
  }
}

// The constructor stands outside the expectations, so it must accept the text without throwing.
// The second call goes through another accessor on the same object: a failed first parse must not
// leave the layout looking parsed, with a half-filled list handed out at the next use.
TEST(LayoutParse, AMalformedLayoutThrowsAtEveryUseNotOnlyTheFirst) {
  const Layout layout{"(F7)"};
  EXPECT_THROW(layout.items(), std::logic_error);
  EXPECT_THROW(layout.fixedFields(), std::logic_error);
}

struct MalformedCase {
  const char* text;
  int caret;  // column of the fault, counted from 0
  // Says what is wrong with the text, and serves as the trace label of the case.
  const char* source;
};

// Where something is missing, the caret stands at the character found in its place: in (F7) the
// point was expected at column 3, where the parenthesis is. A wrong count or width is marked at
// its own digit. In (12345X) four digits are accepted, so the fault is the fifth, at column 5. If
// the text ends too early, the caret stands one past its last character.
const MalformedCase kMalformed[] = {
    {R"L(" AK", E15.7))L", 0, "a layout begins with a parenthesis"},
    {R"L((" AK", E15.7 " X"))L", 14, "two items without a comma"},
    {R"L((" AK", E15.7)L", 13, "no closing parenthesis: the caret stands at the end"},
    {R"L((" AK, E15.7))L", 1, "an unclosed text: the caret stands at its quote"},
    {R"L((F7))L", 3, "F without its decimals"},
    {R"L((E15.))L", 5, "E without the number of decimals"},
    {R"L((E15.7,))L", 7, "a comma before the closing parenthesis"},
    {R"L((,E15.7))L", 1, "a comma before the first item"},
    {R"L((I5,,I5))L", 4, "two commas"},
    {R"L((0X))L", 1, "a count of zero"},
    {R"L((0(I5)))L", 1, "a group repeated zero times"},
    {R"L((X))L", 1, "X without its count"},
    {R"L((Q5))L", 1, "an unknown edit letter"},
    {R"L((I0))L", 2, "a width of zero"},
    {R"L((I))L", 2, "I without its width"},
    {R"L((-3X))L", 1, "a sign before anything but P"},
    {R"L((P))L", 1, "P without its factor"},
    {R"L((I5.2))L", 3, "a minimum digit count is not part of the notation"},
    {R"L((E15.7) X)L", 8, "text after the closing parenthesis"},
    {R"L((12345X))L", 5, "a number of five digits"},
    {R"L((" A", (I5))L", 11, "an unclosed group"},
};

// The message is checked at both ends: the fixed beginning, and the layout with the caret line at
// the end. The wording between them is left free, so an explanation can be rephrased without
// touching this table.
TEST(LayoutParse, MalformedLayoutThrowsWithACaretUnderTheFault) {
  for (const auto& c : kMalformed) {
    SCOPED_TRACE(c.source);
    try {
      Layout{c.text}.items();
      // Reached when the parse accepts the text. Without it a layout wrongly taken as good would
      // leave the case with no check at all.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const std::logic_error& e) {
      const std::string message = e.what();
      // For (F7) with its caret at 3 this is a line break, the layout, another line break, three
      // blanks and the caret. The blanks line up because the layout is shown from the first column
      // of its own line.
      const std::string shown = "\n" + std::string(c.text) + "\n" + std::string(c.caret, ' ') + "^";
      // 18 is the length of the expected beginning, its final blank included.
      EXPECT_EQ(message.substr(0, 18), "malformed layout: ") << message;
      // The sizes are unsigned. For a message shorter than the expected tail the subtraction below
      // would wrap round to a huge position and substr would throw, so the test stops here with
      // the message shown.
      ASSERT_GE(message.size(), shown.size()) << message;
      // Compares the tail, so nothing may follow the caret, not even a line break.
      EXPECT_EQ(message.substr(message.size() - shown.size()), shown) << message;
    }
  }
}

}  // namespace
}  // namespace terfld
