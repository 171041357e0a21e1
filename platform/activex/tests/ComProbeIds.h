// The test control's class id, the registry the tests write, and its member ids.
#pragma once

#include <combaseapi.h>

#include <cstdlib>
#include <string>

// {3A8F2C61-7E94-4B0D-9C15-2F6A1D7E8B40}
inline const CLSID kProbeClass = {0x3A8F2C61, 0x7E94, 0x4B0D, {0x9C, 0x15, 0x2F, 0x6A, 0x1D, 0x7E, 0x8B, 0x40}};
constexpr DISPID kProbeCount = 1;   // VT_I4 property
constexpr DISPID kProbeFlag = 2;    // VT_BOOL property
constexpr DISPID kProbeRatio = 3;   // VT_R8 property
constexpr DISPID kProbeEcho = 4;    // (text, times) -> text
constexpr DISPID kProbeRefuse = 5;  // refuses with code 42
constexpr DISPID kProbeFire = 6;    // (int): events 1 (int, text) and 2 ()
constexpr DISPID kProbeCountPresent = 7;  // (text, four optional VARIANT*) -> int

// Registrations go to a registry file of the test's own.
inline void UseTestRegistry() {
  const char* temp = std::getenv("TEST_TMPDIR");
  setenv("XDG_CONFIG_HOME", (std::string(temp ? temp : "/tmp/") + "config").c_str(), 1);
}
