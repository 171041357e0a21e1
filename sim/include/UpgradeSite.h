// The client upgrade's files on the platform's web port, beside each other
// under "product/<name>/" (the name is empty for this client): the manifest
// "upgrade.ini" with the client version the server offers, and the notes
// page "upgrade.html" that the upgrade window shows.
#pragma once

#include <string>
#include <string_view>

namespace qorvisim {

struct UpgradeSiteFile {
  const char* contentType = nullptr;
  std::string body;
};

// False when `target` names no upgrade file.
bool FindUpgradeSiteFile(std::string_view target, int clientVersion, UpgradeSiteFile* file);

}  // namespace qorvisim
