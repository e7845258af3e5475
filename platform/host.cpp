// The host the platform currently talks to.
#include "host.h"

#include <cstdlib>

namespace {
Host* current_host = nullptr;
}

Host& host() {
  if (current_host == nullptr) std::abort();  // the program or the test installs one first
  return *current_host;
}

void set_host(Host* h) { current_host = h; }
