// What every fuzz target shares: a private working folder, the test host answering every
// box with Yes, and a way to put the fuzzed bytes into a file there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Makes a fresh temporary folder (with a tiles/ folder inside) the current folder, once; it is
// removed when the process ends.
void enter_fuzz_folder();
// Installs a fresh test host that keeps no frames; boxes are answered Yes.
void start_fuzz_run();
// Writes the bytes to the path, replacing what was there.
void write_bytes(const std::string& path, const uint8_t* data, std::size_t size);
