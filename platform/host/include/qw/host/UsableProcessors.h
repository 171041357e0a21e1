// How many processors this process may keep busy at once.
#pragma once

namespace qw::host {

// The processors the process may run on (its affinity, as taskset sets it),
// fewer when its cgroup's CPU quota allows less; at least 1.
unsigned UsableProcessors();

}  // namespace qw::host
