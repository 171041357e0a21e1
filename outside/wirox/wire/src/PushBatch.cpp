#include "PushBatch.h"

namespace wiroxwire {

PushBatch::PushBatch() { Open(); }

void PushBatch::Open() {
  head_.Clear();
  writer_.Reset(head_);
  writer_.StartObject();
  writer_.Key("type");
  writer_.String("push");
  writer_.Key("records");
  writer_.StartArray();
  body_.clear();
  count_ = 0;
}

void PushBatch::Add(std::string_view push, std::string_view idno, std::string_view text) {
  writer_.StartArray();
  writer_.String(push.data(), static_cast<rapidjson::SizeType>(push.size()));
  writer_.String(idno.data(), static_cast<rapidjson::SizeType>(idno.size()));
  writer_.Uint64(text.size());
  writer_.EndArray();
  body_.append(text);
  ++count_;
}

std::string PushBatch::Take() {
  writer_.EndArray();
  writer_.EndObject();
  std::string message;
  message.reserve(head_.GetSize() + 1 + body_.size());
  message.append(head_.GetString(), head_.GetSize());
  message += '\n';
  message += body_;
  Open();
  return message;
}

bool PushBatch::Decode(const rapidjson::Value& header, std::string_view body, std::vector<PushRecord>* records,
                       std::string* error) {
  records->clear();
  auto fail = [&](const char* reason) {
    records->clear();
    *error = reason;
    return false;
  };
  auto list = header.FindMember("records");
  if (list == header.MemberEnd() || !list->value.IsArray()) return fail("push message without a record list");
  records->reserve(list->value.Size());
  size_t offset = 0;
  for (const rapidjson::Value& entry : list->value.GetArray()) {
    if (!entry.IsArray() || entry.Size() != 3 || !entry[0].IsString() || !entry[1].IsString() ||
        !entry[2].IsUint64()) {
      return fail("malformed push record entry");
    }
    if (entry[1].GetStringLength() > kMaxIdnoBytes) return fail("push record with an over-long IDNO");
    const uint64_t size = entry[2].GetUint64();
    if (size > body.size() - offset) return fail("push records longer than the message");
    records->push_back({{entry[0].GetString(), entry[0].GetStringLength()},
                        {entry[1].GetString(), entry[1].GetStringLength()},
                        body.substr(offset, size)});
    offset += size;
  }
  if (offset != body.size()) return fail("push message with bytes after its records");
  return true;
}

}  // namespace wiroxwire
