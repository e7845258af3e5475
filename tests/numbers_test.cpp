// Rounding, 16-bit wrap-around, the value of number texts and the editor's number texts.
#include <gtest/gtest.h>

#include <climits>

#include "errors.h"
#include "numbers.h"

namespace {

struct NumberCase {
  std::string text;
  long double value;
  int16_t as_int16;
  int error;
};

// Each text read as a value and as a 16-bit value, with the error the reading raises.
const std::vector<NumberCase> number_cases = {
    // Rounding half to even, after narrowing to single precision.
    {"3.5", 3.5L, 4, 0},
    {"2.5", 2.5L, 2, 0},
    {"-2.5", -2.5L, -2, 0},
    {"0.5", 0.5L, 0, 0},
    {"-1.5", -1.5L, -2, 0},
    {"2.5000001", 2.5000001L, 2, 0},
    {"3.4999999", 3.4999999L, 4, 0},
    {"16777215", 16777215.0L, -1, 0},
    {"16777216", 16777216.0L, 0, 0},
    {"16777217", 16777217.0L, 0, 0},
    {"16777219", 16777219.0L, 4, 0},
    {"-16777217", -16777217.0L, 0, 0},
    // Reading stops where the decimal form stops.
    {"7abc", 7, 7, 0},
    {"abc", 0, 0, 0},
    {"", 0, 0, 0},
    {"1.2.3", 1.2L, 1, 0},
    {"3e2x", 300, 300, 0},
    {"-", 0, 0, 0},
    {"+", 0, 0, 0},
    {".", 0, 0, 0},
    {"E5", 0, 0, 0},
    {"+5", 5, 5, 0},
    {" -49", -49, -49, 0},
    {"+-5", 0, 0, 0},
    {"-+5", 0, 0, 0},
    {"-0012", -12, -12, 0},
    {"123456789012345678", 123456789012345678.0L, 0, 0},
    {"1234567890123456789", 1234567890123456789.0L, 0, 0},
    {"-.5", -0.5L, 0, 0},
    {".5", 0.5L, 0, 0},
    // Blanks and tabs count nowhere in the decimal form.
    {"  1 2 ", 12, 12, 0},
    {"\t-\t5", -5, -5, 0},
    {"1 E 2", 100, 100, 0},
    {"2d 2", 200, 200, 0},
    // Exponents with E or D in either case; a letter without digits is exponent 0.
    {"1E1", 10, 10, 0},
    {"15E-3", 0.015L, 0, 0},
    {"25D1", 250, 250, 0},
    {".5E-1", 0.05L, 0, 0},
    {"1e", 1, 1, 0},
    {"1E+", 1, 1, 0},
    {"1d-", 1, 1, 0},
    // Wrap-around modulo 65536, and 0 from a magnitude of 2^31 on.
    {"32767", 32767, 32767, 0},
    {"32768", 32768, -32768, 0},
    {"65535", 65535, -1, 0},
    {"65536", 65536, 0, 0},
    {"65537", 65537, 1, 0},
    {"-32769", -32769, 32767, 0},
    {"2147483520", 2147483520.0L, -128, 0},
    {"2147483647", 2147483647.0L, 0, 0},
    {"-2147483648", -2147483648.0L, 0, 0},
    {"1E40", 1e40L, 0, 0},
    // Bases 16, 8 and 2 after "&", as 64-bit two's complement.
    {"&H10", 16, 16, 0},
    {"&h10", 16, 16, 0},
    {" &Hff", 255, 255, 0},
    {"&O17", 15, 15, 0},
    {"&o17", 15, 15, 0},
    {"&B101", 5, 5, 0},
    {"&b101", 5, 5, 0},
    {"&H1G", 1, 1, 0},
    {"&H 10", 0, 0, 0},
    {"&HFFFF", 65535, -1, 0},
    {"&HFFFFFFFFFFFFFFFF", -1, -1, 0},
    {"&H8000000000000000", -9223372036854775807.0L - 1, 0, 0},
    {"&H00000000000000001", 1, 1, 0},
    {"&O1777777777777777777777", -1, -1, 0},
    {"&B1111111111111111111111111111111111111111111111111111111111111111", -1, -1, 0},
    // More than 64 significant bits: overflow and 0.
    {"&H10000000000000000", 0, 0, error_overflow},
    {"&O2000000000000000000000", 0, 0, error_overflow},
    {"&B10000000000000000000000000000000000000000000000000000000000000000", 0, 0, error_overflow},
    // "&" without a base letter, or too short, and "&" after the start of a number.
    {"&X10", 0, 0, 0},
    {"&8", 0, 0, 0},
    {"&B2", 0, 0, 0},
    {"&", 0, 0, 0},
    {"&H", 0, 0, 0},
    {"5&H10", 5, 5, 0},
    {"-&H10", 0, 0, 0},
};

TEST(NumberReading, GivesTheValueAndThe16BitValueOfEveryText) {
  for (const NumberCase& c : number_cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    clear_pending_error();
    EXPECT_EQ(val_of_string(c.text), c.value);
    EXPECT_EQ(pending_error(), c.error);
    clear_pending_error();
    EXPECT_EQ(int16_of_string(c.text), c.as_int16);
    EXPECT_EQ(pending_error(), c.error);
  }
  clear_pending_error();
}

TEST(Rounding, TakesTheNearestIntegerWithHalvesToEven) {
  const std::vector<std::pair<long double, long long>> cases = {
      {0.5L, 0},   {1.5L, 2},    {2.5L, 2},       {-0.5L, 0},         {-1.5L, -2},
      {-2.5L, -2}, {2.4999L, 2}, {2.5000001L, 3}, {1e30L, LLONG_MAX}, {-1e30L, LLONG_MIN},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(round_half_even(value), expected) << double(value);
}

TEST(Rounding, NarrowsToSinglePrecisionFirst) {
  const std::vector<std::pair<double, long long>> cases = {
      {2.5000001, 2}, {3.4999999, 4}, {16777217.0, 16777216}, {-2.5, -2}, {0.7, 1},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(round_single(value), expected) << value;
}

TEST(Wrap16, KeepsTheValueModulo65536) {
  const std::vector<std::pair<long long, int16_t>> cases = {
      {32767, 32767},  {32768, -32768}, {65535, -1},     {65536, 0},
      {-32769, 32767}, {-65536, 0},     {98304, -32768}, {-1, -1},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(wrap16(value), expected) << value;
}

TEST(NumberText, PutsABlankBeforeValuesThatAreNotNegative) {
  EXPECT_EQ(integer_to_text(5), " 5");
  EXPECT_EQ(integer_to_text(-5), "-5");
  EXPECT_EQ(integer_to_text(0), " 0");
  EXPECT_EQ(integer_to_text(-32768), "-32768");
  EXPECT_EQ(integer_to_text(LLONG_MAX), " 9223372036854775807");  // the longest texts
  EXPECT_EQ(integer_to_text(LLONG_MIN), "-9223372036854775808");
  EXPECT_EQ(double_to_text(5.0), " 5");
  EXPECT_EQ(double_to_text(-5.0), "-5");
  EXPECT_EQ(double_to_text(0.0), " 0");
  EXPECT_EQ(double_to_text(-0.0), " 0");
  EXPECT_EQ(double_to_text(1280.0), integer_to_text(1280));
  EXPECT_EQ(double_to_text(1.5), " 1.5");
  EXPECT_EQ(double_to_text(-0.25), "-0.25");
}

TEST(Texts, LtrimRemovesLeadingBlanksOnly) {
  EXPECT_EQ(ltrim_string("  a b "), "a b ");
  EXPECT_EQ(ltrim_string("   "), "");
  EXPECT_EQ(ltrim_string(""), "");
  EXPECT_EQ(ltrim_string("\ta"), "\ta");
}

TEST(Texts, InstrGivesTheOneBasedPositionByteForByte) {
  EXPECT_EQ(instr_position("cave.zelk", ".zelk"), 5);
  EXPECT_EQ(instr_position("a.zelk.zelk", ".zelk"), 2);
  EXPECT_EQ(instr_position("CAVE.ZELK", ".zelk"), 0);
  EXPECT_EQ(instr_position("cave.png", ".zelk"), 0);
  EXPECT_EQ(instr_position(std::string("a\0.zelk", 7), ".zelk"), 3);
}

}  // namespace
