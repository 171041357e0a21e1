// The file of pinned server certificates that WinHTTP's https requests trust
// a server by when its certificate does not chain to a known authority: the
// file the session library pins the platform server in on first login.
#pragma once

#include <string>

namespace qw {

// Empty: the per-user default file.
__attribute__((visibility("default"))) void SetHttpPinFile(const std::string& path);

}  // namespace qw
