// The sim's task state: named tables of records (raw bytes by key), kept in
// "tasks.json" of the data folder and written again after every change, so a
// restarted sim holds what it held before. Keys of id tables are zero-padded
// numbers, so a table's order is the ids' order.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace qorvisim {

class TaskStore {
 public:
  using Table = std::map<std::string, std::string>;

  // Reads the file when there is one; an empty folder keeps the state in memory.
  bool Load(const std::string& dataDir, std::string* error);
  bool Save(std::string* error) const;

  Table& Get(const std::string& table) { return tables_[table]; }
  const Table* Find(const std::string& table) const;
  int NextId() { return ++lastId_; }
  // No state file was there to read: a new data folder.
  bool Fresh() const { return fresh_; }

  static std::string IdKey(int id);

 private:
  std::string path_;
  std::map<std::string, Table> tables_;
  int lastId_ = 1000;
  bool fresh_ = true;
};

}  // namespace qorvisim
