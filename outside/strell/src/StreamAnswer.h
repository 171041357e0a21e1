// The request and answer lines that open a media connection (docs/wire.md).
#pragma once

#include <string>

#include "StreamHeader.h"

namespace strell {

struct StreamAnswer {
  int result = -1;
  int video = 0;
  int width = 0;
  int height = 0;
  int fps = 0;
  int audio = 0;
  mediawire::StreamHeader Header() const;
};

std::string LiveRequest(const std::string& idno, int channel, int streamType);
std::string VoiceRequest(const char* op, const std::string& idno, int channel, int codec);
std::string SnapshotRequest(const std::string& idno, int channel, int count);
bool ParseStreamAnswer(const std::string& line, StreamAnswer* answer);

}  // namespace strell
