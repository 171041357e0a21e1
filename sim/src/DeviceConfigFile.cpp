/*
 * Reads and merges device configurations in INI form and finds uploaded files in the data folder.
 * DeviceConfig gives the stored text or a placeholder; MergeParameters then lays a parameter
 * file's values over such a text, both split by the same line reader. Nothing here writes to disk:
 * the merged text goes back to the caller.
 */
#include "DeviceConfigFile.h"

#include <rapidjson/document.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "WireFrame.h"

namespace qorvisim {

namespace {

namespace fs = std::filesystem;

std::string Placeholder(const SimDevice& device) {
  std::ostringstream text;
  text << "[Device]\r\nIDNO=" << device.idno << "\r\nType=" << device.type << "\r\nChannels=" << device.channels
       << "\r\nIO=" << device.io << "\r\nSensors=" << device.sensors << "\r\n[Record]\r\nResolution=CIF\r\nFrameRate=25"
       << "\r\n[Network]\r\nServer=127.0.0.1\r\nPort=6605\r\n";
  return text.str();
}

// Takes both CRLF and LF endings; a line break at the very end adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool IsSection(const std::string& line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

}  // namespace

fs::path DeviceConfigPath(const std::string& dataDir, const SimDevice& device) {
  return fs::path(dataDir) / "devcfg" / (std::to_string(device.id) + ".cfg");
}

std::string DeviceConfig(const std::string& dataDir, const SimDevice& device) {
  const fs::path path = DeviceConfigPath(dataDir, device);
  std::error_code error;
  // The error-code form returns false for a missing path instead of throwing, so the placeholder
  // is used.
  return !dataDir.empty() && fs::is_regular_file(path, error) ? ReadWholeFile(path) : Placeholder(device);
}

std::string MergeParameters(const std::string& current, const std::string& parameters) {
  std::map<std::string, std::string> values;  // "[Section]" and the key, to the value
  std::string section;
  for (const std::string& line : Lines(parameters)) {
    const size_t equal = line.find('=');
    if (IsSection(line)) {
      section = line;
    } else if (equal != std::string::npos && equal > 0 && section != "[Device]") {
      // No line contains a newline, so it separates section and key without ambiguity. A key given
      // twice in a section keeps its last value. Skipping [Device] here is what leaves that
      // section of the current text unchanged.
      values[section + '\n' + line.substr(0, equal)] = line.substr(equal + 1);
    }
  }
  std::string merged;
  section.clear();
  for (const std::string& line : Lines(current)) {
    const size_t equal = line.find('=');
    if (IsSection(line)) section = line;
    const auto value =
        equal == std::string::npos ? values.end() : values.find(section + '\n' + line.substr(0, equal));
    // The output follows the current text's lines and order, so unknown keys never get in. With
    // "Port=7000" given under [Network], "Port=6605" there becomes "Port=7000", while a Port in
    // another section stays. Every line ends in CRLF, whatever the input used.
    merged += (value != values.end() ? line.substr(0, equal + 1) + value->second : line) + "\r\n";
  }
  return merged;
}

// The outputs may already be set when the result is false, so callers must go by the result.
bool FindUploadedFile(const std::string& dataDir, int fileId, std::string* name, fs::path* file) {
  if (fileId <= 0 || dataDir.empty()) return false;
  const fs::path root = fs::path(dataDir) / "uploads";
  rapidjson::Document description;
  // A missing description reads as empty text, which fails to parse and so ends in false.
  const std::string text = ReadWholeFile(root / (std::to_string(fileId) + ".json"));
  description.Parse(text.c_str());
  if (description.HasParseError() || !description.IsObject()) return false;
  *name = wiroxwire::WireFrame::String(description, "name");
  *file = root / std::to_string(fileId) / std::string(wiroxwire::WireFrame::String(description, "file"));
  std::error_code error;
  return fs::is_regular_file(*file, error);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace qorvisim
