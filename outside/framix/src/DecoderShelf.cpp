#include "DecoderShelf.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace framix {
namespace {

struct Shelf {
  std::mutex lock;
  std::deque<std::pair<DecoderSettings, CodecContextPtr>> kept;  // oldest first
};

// Never destroyed: players close their decoders into it until the process's
// last static destructor.
Shelf& TheShelf() {
  static Shelf* const shelf = new Shelf;
  return *shelf;
}

}  // namespace

void DecoderShelf::Keep(const DecoderSettings& settings, CodecContextPtr context) {
  // A sound decoder costs little to open; kept, it would push out video ones.
  if (!context || context->codec_type != AVMEDIA_TYPE_VIDEO) return;
  avcodec_flush_buffers(context.get());
  CodecContextPtr dropped;  // freed outside the lock
  Shelf& shelf = TheShelf();
  std::lock_guard lock(shelf.lock);
  if (shelf.kept.size() == kMostKept) {
    dropped = std::move(shelf.kept.front().second);
    shelf.kept.pop_front();
  }
  shelf.kept.emplace_back(settings, std::move(context));
}

CodecContextPtr DecoderShelf::Take(const DecoderSettings& settings) {
  Shelf& shelf = TheShelf();
  std::lock_guard lock(shelf.lock);
  const auto found =
      std::find_if(shelf.kept.rbegin(), shelf.kept.rend(), [&](const auto& kept) { return kept.first == settings; });
  if (found == shelf.kept.rend()) return nullptr;
  CodecContextPtr context = std::move(found->second);
  shelf.kept.erase(std::next(found).base());
  return context;
}

}  // namespace framix
