// Pushes travel in batches: one "push" message carries several records, each
// a push type, an IDNO and the push text (see docs/wire.md). The server adds
// records and sends the batch when it is full or its writer is free; the
// client reads the records back as views into the decoded header (push type,
// IDNO) and the message (text), valid while both live.
#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "WireFrame.h"

namespace wiroxwire {

struct PushRecord {
  std::string_view push;
  std::string_view idno;
  std::string_view text;
};

class PushBatch {
 public:
  static constexpr size_t kMaxRecords = 256;
  static constexpr size_t kMaxBodyBytes = 256 * 1024;
  static constexpr size_t kMaxIdnoBytes = 64;

  PushBatch();

  void Add(std::string_view push, std::string_view idno, std::string_view text);
  bool Empty() const { return count_ == 0; }
  size_t Count() const { return count_; }
  // Full batches are sent at once, without waiting for the writer.
  bool Full() const {
    return count_ >= kMaxRecords || body_.size() >= kMaxBodyBytes || head_.GetSize() >= kMaxHeaderBytes / 2;
  }
  // The whole message; the batch is empty afterwards.
  std::string Take();

  // The records of a received push message, in order. False with a reason
  // (and no records) when the list is malformed or does not match the body.
  static bool Decode(const rapidjson::Value& header, std::string_view body, std::vector<PushRecord>* records,
                     std::string* error);

 private:
  void Open();

  rapidjson::StringBuffer head_;
  rapidjson::Writer<rapidjson::StringBuffer> writer_;
  std::string body_;
  size_t count_ = 0;
};

}  // namespace wiroxwire
