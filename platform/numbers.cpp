// Numbers and number texts: rounding half to even, 16-bit wrap-around, the value of a
// number text (decimal or "&H", "&O", "&B") and the texts the editor prints numbers in.
#include "numbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

#include "blanks.h"
#include "errors.h"

namespace {

constexpr long double two_to_63 = 9223372036854775808.0L;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit of the base, or -1 when it is none.
int digit_value(char c, int base) {
  int value = -1;
  if (is_digit(c))
    value = c - '0';
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  return value < base ? value : -1;
}

int base_of_letter(char c) {
  switch (c) {
    case 'H':
    case 'h': return 16;
    case 'O':
    case 'o': return 8;
    case 'B':
    case 'b': return 2;
    default: return 0;
  }
}

// The digits after "&H", "&O" or "&B" as a 64-bit two's-complement value; more than
// 64 significant bits are an overflow.
long double value_in_base(const std::string& text, size_t pos, int base) {
  const int bits_per_digit = base == 16 ? 4 : base == 8 ? 3 : 1;
  uint64_t value = 0;
  int significant_bits = 0;
  for (int digit; pos < text.size() && (digit = digit_value(text[pos], base)) >= 0; ++pos) {
    if (significant_bits == 0 && digit != 0)
      significant_bits = std::bit_width(unsigned(digit));
    else if (significant_bits != 0)
      significant_bits += bits_per_digit;
    if (significant_bits > 64) {
      raise_error(error_overflow);
      return 0;
    }
    value = (value << bits_per_digit) | uint64_t(digit);
  }
  return static_cast<long double>(static_cast<int64_t>(value));
}

// Copies the decimal form (sign, digits, one point, exponent) without its blanks and tabs
// into a text that strtold reads; empty when no digit comes before the exponent.
std::string decimal_form(const std::string& text, size_t pos) {
  std::string form;
  bool any_digit = false;
  bool point_seen = false;
  auto skip_blanks = [&] {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
  };
  auto take_digits = [&](bool point_allowed) {
    for (skip_blanks(); pos < text.size(); ++pos, skip_blanks()) {
      const char c = text[pos];
      if (is_digit(c)) {
        any_digit = true;
      } else if (c == '.' && point_allowed && !point_seen) {
        point_seen = true;
      } else {
        break;
      }
      form += c;
    }
  };
  auto take_sign = [&] {
    skip_blanks();
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) form += text[pos++];
  };
  take_sign();
  take_digits(true);
  if (!any_digit) return "";
  skip_blanks();
  if (pos < text.size() &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    ++pos;
    const size_t mantissa_end = form.size();
    form += 'e';
    take_sign();
    const size_t exponent_start = form.size();
    take_digits(false);
    // A letter without exponent digits counts as exponent 0.
    if (form.size() == exponent_start || !is_digit(form.back())) form.resize(mantissa_end);
  }
  return form;
}

// A plain whole number of up to 18 digits from pos on, after an optional sign, the form of
// every offset and count, read at once; false for any other text, which takes the general
// way. 18 digits are exact in 64 bits.
bool plain_whole_number(const std::string& text, size_t pos, long long& value) {
  const char* digit = text.data() + pos;
  const char* last = text.data() + text.size();
  const bool negative = digit < last && *digit == '-';
  if (digit < last && (*digit == '+' || *digit == '-')) ++digit;
  if (digit == last || last - digit > 18) return false;
  long long magnitude = 0;
  for (; digit < last; ++digit) {
    if (!is_digit(*digit)) return false;
    magnitude = magnitude * 10 + (*digit - '0');
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// The position of the text's first character that is no blank or tab.
size_t first_non_blank(const std::string& text) {
  size_t pos = 0;
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  return pos;
}

// The value of a number text from pos, its first non-blank, on, read the general way: the
// forms "&H", "&O", "&B" and the decimal form.
long double general_value(const std::string& text, size_t pos) {
  if (pos < text.size() && text[pos] == '&') {
    const int base = pos + 1 < text.size() ? base_of_letter(text[pos + 1]) : 0;
    return base == 0 ? 0 : value_in_base(text, pos + 2, base);
  }
  const std::string form = decimal_form(text, pos);
  return form.empty() ? 0 : std::strtold(form.c_str(), nullptr);
}

}  // namespace

long long round_half_even(long double value) {
  if (std::isnan(value)) return 0;
  if (value >= two_to_63) return std::numeric_limits<long long>::max();
  if (value < -two_to_63) return std::numeric_limits<long long>::min();
  return static_cast<long long>(std::nearbyintl(value));
}

long long round_single(double value) { return round_half_even(static_cast<float>(value)); }

int16_t wrap16(long long value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); }

long double val_of_string(const std::string& text) {
  const size_t pos = first_non_blank(text);
  long long whole = 0;
  if (plain_whole_number(text, pos, whole)) return static_cast<long double>(whole);
  return general_value(text, pos);
}

int16_t int16_of_string(const std::string& text) {
  // A plain whole number of at most 2^24 is exact in single precision and needs no rounding.
  constexpr long long exact_in_single = 1 << 24;
  const size_t pos = first_non_blank(text);
  long long whole = 0;
  const bool plain = plain_whole_number(text, pos, whole);
  if (plain && whole >= -exact_in_single && whole <= exact_in_single) return wrap16(whole);
  const float value =
      static_cast<float>(plain ? static_cast<long double>(whole) : general_value(text, pos));
  if (!(std::fabs(value) < 2147483648.0f)) return 0;
  return wrap16(round_half_even(value));
}

void append_integer_text(std::string& text, long long value) {
  // A blank or sign and at most 19 digits.
  char digits[20];
  char* first = digits;
  if (value >= 0) *first++ = ' ';
  text.append(digits, std::to_chars(first, std::end(digits), value).ptr);
}

std::string integer_to_text(long long value) {
  std::string text;
  append_integer_text(text, value);
  return text;
}

std::string double_to_text(double value) {
  if (value == std::trunc(value) && std::fabs(value) < 9.2e18) {
    return integer_to_text(static_cast<long long>(value));
  }
  // A fraction in its shortest form that reads back to the same value.
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const std::string text(digits, result.ptr);
  return value < 0 ? text : " " + text;
}

std::string ltrim_string(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

int instr_position(const std::string& text, const std::string& part) {
  const size_t found = text.find(part);
  return found == std::string::npos ? 0 : static_cast<int>(found) + 1;
}

double sine(double angle) { return std::sin(angle); }

double cosine(double angle) { return std::cos(angle); }

double absolute_value(double value) { return std::fabs(value); }
