#include "StreamAnswer.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("op");
  writer.String(op);
  writer.Key("idno");
  writer.String(idno.c_str(), static_cast<rapidjson::SizeType>(idno.size()));
  writer.Key("channel");
  writer.Int(channel);
  writer.Key(name);
  writer.Int(value);
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace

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
  doc.Parse(line.c_str(), line.size());
  if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("result") || !doc["result"].IsInt()) return false;
  answer->result = doc["result"].GetInt();
  answer->video = Number(doc, "video");
  answer->width = Number(doc, "width");
  answer->height = Number(doc, "height");
  answer->fps = Number(doc, "fps");
  answer->audio = Number(doc, "audio");
  return answer->width >= 0 && answer->width <= 8192 && answer->height >= 0 && answer->height <= 8192;
}

}  // namespace strell
