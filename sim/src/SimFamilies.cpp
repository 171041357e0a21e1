/*
 * Builds the message families of one connection and tells them which company's devices its user
 * sees.
 */
#include "SimFamily.h"

#include "SimConnection.h"

namespace qorvisim {

std::vector<std::unique_ptr<SimFamily>> MakeSimFamilies(SimConnection& connection) {
  std::vector<std::unique_ptr<SimFamily>> families;
  families.push_back(MakeSimTrackQueries(connection));
  families.push_back(MakeSimUploads(connection));
  families.push_back(MakeSimDeviceJobs(connection));
  return families;
}

int CompanyOf(const SimConnection& connection) {
  const SimUser* user = connection.User();
  // Not 0 without a user, since SimDeviceJobs would then match every company's devices.
  return user != nullptr ? user->company : -1;
}

}  // namespace qorvisim
