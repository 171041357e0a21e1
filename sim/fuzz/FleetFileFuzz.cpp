// A fleet file as an operator or another program may leave it: a file the
// sim loads is written back in a form that loads again to the same fleet.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Fleet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto fleet = qorvisim::Fleet::Parse(std::string(reinterpret_cast<const char*>(data), size), &error);
  if (!fleet) return 0;
  const std::string written = fleet->ToJson();
  const auto again = qorvisim::Fleet::Parse(written, &error);
  if (!again || again->ToJson() != written) __builtin_trap();
  return 0;
}
