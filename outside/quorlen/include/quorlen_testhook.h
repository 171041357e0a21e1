// Test hook of libQuorlen: records each call with its arguments and lets a
// test script a call's result.
#pragma once

#include <string>
#include <vector>

#define QUORLEN_HOOK_API __attribute__((visibility("default")))

namespace quorlenhook {

// "QN_BD2GPS 39.915000 116.404000" for each call, oldest first.
QUORLEN_HOOK_API std::vector<std::string> Calls();
QUORLEN_HOOK_API void ClearCalls();
// The named call returns `result` without converting until cleared.
QUORLEN_HOOK_API void SetResult(const std::string& call, int result);
QUORLEN_HOOK_API void ClearResults();

}  // namespace quorlenhook
