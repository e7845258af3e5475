// Numbers and number texts: rounding half to even, 16-bit wrap-around values,
// reading a number from a text and the editor's number texts.
#pragma once

#include <cstdint>
#include <string>

// The nearest integer, a half going to the even neighbour.
long long round_half_even(long double value);
// The same after narrowing the value to single precision first.
long long round_single(double value);
// A whole number kept modulo 65536 as a 16-bit two's-complement value.
int16_t wrap16(long long value);

// The value of a number text: decimal with sign, point and E/D exponent, or "&H", "&O", "&B".
long double val_of_string(const std::string& text);
// The value brought to single precision, then to the nearest whole number, then to 16 bits.
int16_t int16_of_string(const std::string& text);

// Number texts: a blank before a value that is not negative, a minus sign otherwise.
std::string integer_to_text(long long value);
// Appends the number text of value to text: no text of its own is made, so a text reused for
// many numbers allocates only while it grows.
void append_integer_text(std::string& text, long long value);
std::string double_to_text(double value);
std::string ltrim_string(const std::string& text);
// The 1-based position of the first occurrence of part in text, byte for byte; 0 when absent.
int instr_position(const std::string& text, const std::string& part);

double sine(double angle);
double cosine(double angle);
double absolute_value(double value);
