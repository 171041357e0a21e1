// What an upload or a device job was opened with, and what an upload learned.
#pragma once

#include <string>

#include "Library.h"

namespace wirox {

struct UploadParams : FamilyParams {
  std::string path;      // native path of the local file; empty until given
  std::string kind;      // "param", "upgrade", "file", "offline"
  int fileKind = 0;
  std::string info;      // the header or description record that goes with the file
  bool finished = false;
  int fileId = 0;        // the server's, after code 2
  std::string fileName;
};

struct DeviceJobParams : FamilyParams {
  std::string job;       // "upgrade", "upload-file", "set-cfg", "get-cfg"
  std::string idno;
  int fileId = 0;
  std::string fileName;
  int fileKind = 0;
  std::string info;
};

}  // namespace wirox
