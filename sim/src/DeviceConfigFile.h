// A device's configuration as the sim keeps it: "devcfg/<device id>.cfg" in
// the data folder or, until something was written there, a placeholder made
// from the device's fleet entry; lines of "[Section]" and "Key=Value".
#pragma once

#include <filesystem>
#include <string>

#include "Fleet.h"

namespace qorvisim {

std::filesystem::path DeviceConfigPath(const std::string& dataDir, const SimDevice& device);
std::string DeviceConfig(const std::string& dataDir, const SimDevice& device);
// `current` with the values that the parameter file `parameters` gives for
// its keys. The device keeps its own [Device] section and takes no key it
// does not have.
std::string MergeParameters(const std::string& current, const std::string& parameters);
// The stored file of upload `fileId` and the name the server gave it; false
// when there is none.
bool FindUploadedFile(const std::string& dataDir, int fileId, std::string* name, std::filesystem::path* file);
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace qorvisim
