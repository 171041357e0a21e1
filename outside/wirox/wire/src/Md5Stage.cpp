#include "Md5Stage.h"

#include <pthread.h>

namespace wiroxwire {

Md5Stage::Md5Stage(size_t waiting) : waiting_(waiting), thread_([this] { Run(); }) {}

Md5Stage::~Md5Stage() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  room_.notify_all();
  thread_.join();
}

void Md5Stage::Add(std::shared_ptr<const std::string> buffer, size_t from, size_t bytes, Then then) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return stop_ || pieces_.size() < waiting_; });
    if (stop_) return;
    pieces_.push_back(Piece{std::move(buffer), from, bytes, std::move(then)});
  }
  wake_.notify_all();
}

void Md5Stage::Run() {
  pthread_setname_np(pthread_self(), "md5-stage");
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !pieces_.empty(); });
    if (stop_) return;
    Piece piece = std::move(pieces_.front());
    pieces_.pop_front();
    lock.unlock();
    room_.notify_all();
    if (piece.bytes > 0) md5_.Update(piece.buffer->data() + piece.from, piece.bytes);
    piece.buffer.reset();
    if (piece.then) piece.then();
    lock.lock();
  }
}

}  // namespace wiroxwire
