// The request and answer lines that open a media connection (docs/wire.md).
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <variant>

#include "StreamHeader.h"

namespace strell {

struct StreamAnswer {
  int result = -1;
  int video = 0;
  int width = 0;
  int height = 0;
  int fps = 0;
  int audio = 0;
  long long size = 0;  // files: the bytes that follow
  int count = 0;       // searches: the file lines that follow
  mediawire::StreamHeader Header() const;
};

std::string LiveRequest(const std::string& idno, int channel, int streamType);
std::string VoiceRequest(const char* op, const std::string& idno, int channel, int codec);
std::string SnapshotRequest(const std::string& idno, int channel, int count);
// A request line: one JSON object of the given members.
using RequestMember = std::pair<const char*, std::variant<int, std::string>>;
std::string RequestLine(std::initializer_list<RequestMember> members);
bool ParseStreamAnswer(const std::string& line, StreamAnswer* answer);

class MediaConnection;
// Connects to the media server, sends the request and reads the answer; the
// answer's result, or `failed` when there was no valid answer.
int AskMediaServer(MediaConnection& connection, const std::string& request, StreamAnswer* answer, int failed);

}  // namespace strell
