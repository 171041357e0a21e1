/*
 * Holds one process-wide callback that can answer modal requests in place of a window. It is
 * copied under the lock and called after release, so it may itself replace the provider.
 */
#include "qw/ModalAnswers.h"

#include <mutex>

namespace qw {
namespace {

std::mutex g_providerMutex;
ModalAnswerProvider g_provider;

}  // namespace

void SetModalAnswerProvider(ModalAnswerProvider provider) {
  std::lock_guard lock(g_providerMutex);
  g_provider = std::move(provider);
}

std::optional<ModalAnswer> TakeModalAnswer(const ModalRequest& request) {
  ModalAnswerProvider provider;
  {
    std::lock_guard lock(g_providerMutex);
    provider = g_provider;
  }
  return provider ? provider(request) : std::nullopt;
}

}  // namespace qw
