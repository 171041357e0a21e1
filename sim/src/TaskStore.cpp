/*
 * Keeps named tables of rows, each row a byte string under a text key, in memory and mirrors them
 * to one JSON file. Load fixes the path and fills the tables, so it has to run before a Save that
 * is meant to reach disk. Save writes the same layout back: lastId beside an object of tables
 * whose row values are Base64 text.
 */
#include "TaskStore.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ScramSha256.h"

namespace qorvisim {

namespace {

using wiroxwire::ScramSha256;

}  // namespace

// Zero padding makes text order match numeric order for ids of zero and up: 42 becomes 0000000042
// and sorts before 0000000100. Ten digits hold the largest 32-bit int.
std::string TaskStore::IdKey(int id) {
  char key[16];
  std::snprintf(key, sizeof(key), "%010d", id);
  return key;
}

// Returns a pointer into tables_, not a copy, or null when there is no such table.
const TaskStore::Table* TaskStore::Find(const std::string& table) const {
  auto found = tables_.find(table);
  return found == tables_.end() ? nullptr : &found->second;
}

bool TaskStore::Load(const std::string& dataDir, std::string* error) {
  // With no directory path_ stays empty, which later turns Save into a successful no-op.
  if (dataDir.empty()) return true;
  path_ = dataDir + "/tasks.json";
  std::ifstream in(path_, std::ios::binary);
  // A file that cannot be opened counts as a first start, not an error, and fresh_ keeps its
  // initial value.
  if (!in) return true;
  fresh_ = false;
  std::stringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  rapidjson::Document doc;
  // Iterative parsing keeps deeply nested input from using up the call stack.
  doc.Parse<rapidjson::kParseIterativeFlag>(content.data(), content.size());
  if (doc.HasParseError() || !doc.IsObject()) {
    *error = path_ + " is not a task state file";
    return false;
  }
  if (doc.HasMember("lastId") && doc["lastId"].IsInt()) lastId_ = doc["lastId"].GetInt();
  if (!doc.HasMember("tables") || !doc["tables"].IsObject()) return true;
  for (const auto& table : doc["tables"].GetObject()) {
    if (!table.value.IsObject()) continue;
    Table& rows = tables_[table.name.GetString()];
    for (const auto& row : table.value.GetObject()) {
      if (!row.value.IsString()) continue;
      auto bytes = ScramSha256::Base64Decode(row.value.GetString());
      // A row that does not decode is dropped and the rest still load.
      if (bytes) rows[row.name.GetString()] = std::move(*bytes);
    }
  }
  return true;
}

bool TaskStore::Save(std::string* error) const {
  if (path_.empty()) return true;
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("lastId");
  w.Int(lastId_);
  w.Key("tables");
  w.StartObject();
  for (const auto& [name, rows] : tables_) {
    w.Key(name.c_str());
    w.StartObject();
    for (const auto& [key, bytes] : rows) {
      w.Key(key.c_str());
      const std::string text = ScramSha256::Base64Encode(bytes);
      w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    }
    w.EndObject();
  }
  w.EndObject();
  w.EndObject();
  // Written beside and renamed, so a crash leaves the old state whole.
  const std::string temporary = path_ + ".new";
  {
    // The inner block closes the stream before the rename below.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(buffer.GetString(), static_cast<std::streamsize>(buffer.GetSize()));
    if (!out) {
      *error = "cannot write " + temporary;
      return false;
    }
  }
  std::error_code code;
  std::filesystem::rename(temporary, path_, code);
  if (code) {
    *error = "cannot replace " + path_ + ": " + code.message();
    return false;
  }
  return true;
}

}  // namespace qorvisim
