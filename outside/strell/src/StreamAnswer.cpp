#include "StreamAnswer.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "AnswerLine.h"
#include "MediaConnection.h"

namespace strell {
namespace {

int Number(const rapidjson::Document& doc, const char* name) {
  return doc.HasMember(name) && doc[name].IsInt() ? doc[name].GetInt() : 0;
}

}  // namespace

mediawire::StreamHeader StreamAnswer::Header() const {
  return mediawire::MakeStreamHeader(static_cast<uint16_t>(video), width, height, fps, static_cast<uint16_t>(audio));
}

namespace {

// {"op":op,"idno":idno,"channel":channel,<name>:<value>}
std::string Request(const char* op, const std::string& idno, int channel, const char* name, int value) {
  return RequestLine({{"op", op}, {"idno", idno}, {"channel", channel}, {name, value}});
}

}  // namespace

std::string RequestLine(std::initializer_list<RequestMember> members) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  for (const auto& [name, value] : members) {
    writer.Key(name);
    if (const int* number = std::get_if<int>(&value)) {
      writer.Int(*number);
    } else {
      const std::string& text = std::get<std::string>(value);
      writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    }
  }
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string LiveRequest(const std::string& idno, int channel, int streamType) {
  return Request("live", idno, channel, "stream", streamType);
}

std::string VoiceRequest(const char* op, const std::string& idno, int channel, int codec) {
  return Request(op, idno, channel, "codec", codec);
}

std::string SnapshotRequest(const std::string& idno, int channel, int count) {
  return Request("snapshot", idno, channel, "count", count);
}

bool ParseStreamAnswer(const std::string& line, StreamAnswer* answer) {
  rapidjson::Document doc;
  if (!ParseAnswerLine(line, &doc) || !doc.HasMember("result") || !doc["result"].IsInt()) return false;
  answer->result = doc["result"].GetInt();
  answer->video = Number(doc, "video");
  answer->width = Number(doc, "width");
  answer->height = Number(doc, "height");
  answer->fps = Number(doc, "fps");
  answer->audio = Number(doc, "audio");
  answer->count = Number(doc, "count");
  answer->size = doc.HasMember("size") && doc["size"].IsInt64() ? doc["size"].GetInt64() : 0;
  if (answer->count < 0 || answer->size < 0) return false;
  return answer->width >= 0 && answer->width <= 8192 && answer->height >= 0 && answer->height <= 8192;
}

int AskMediaServer(MediaConnection& connection, const std::string& request, StreamAnswer* answer, int failed) {
  constexpr int kConnectTimeoutMs = 3000;
  constexpr int kAnswerTimeoutMs = 20000;
  std::string line;
  if (!connection.Connect(kConnectTimeoutMs) || !connection.SendRequest(request) ||
      !connection.ReadLine(&line, kAnswerTimeoutMs) || !ParseStreamAnswer(line, answer)) {
    return failed;
  }
  return answer->result;
}

}  // namespace strell
