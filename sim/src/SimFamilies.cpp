#include "SimFamily.h"

namespace qorvisim {

std::vector<std::unique_ptr<SimFamily>> MakeSimFamilies(SimConnection& connection) {
  std::vector<std::unique_ptr<SimFamily>> families;
  families.push_back(MakeSimTrackQueries(connection));
  families.push_back(MakeSimUploads(connection));
  families.push_back(MakeSimDeviceJobs(connection));
  return families;
}

}  // namespace qorvisim
