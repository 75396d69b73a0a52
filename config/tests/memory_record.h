// The record of unfinished objects kept in memory, for tests. Every write is
// passed to `note` (when given) as "record.SetNames" with the names or
// "record.Clear"; `writable` false makes writes fail.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "config/sdconfig.h"

class MemoryRecord : public UnfinishedObjectRecord {
 public:
  using Note = std::function<void(const std::string& change, const std::vector<std::string>& arguments)>;

  explicit MemoryRecord(std::vector<std::string> names = {}, Note note = nullptr)
      : names_(std::move(names)), note_(std::move(note)) {}

  // The record of one name, or of none for "" (a test parameter's form).
  static std::vector<std::string> NamesOf(const std::string& name) {
    return name.empty() ? std::vector<std::string>{} : std::vector<std::string>{name};
  }

  std::vector<std::string> Names() const override { return names_; }
  bool SetNames(const std::vector<std::string>& names) override { return Write("record.SetNames", names, names); }
  bool Clear() override { return Write("record.Clear", {}, {}); }

  bool writable = true;

 private:
  bool Write(const std::string& change, const std::vector<std::string>& arguments,
             const std::vector<std::string>& names) {
    if (note_) note_(change, arguments);
    if (!writable) return false;
    names_ = names;
    return true;
  }

  std::vector<std::string> names_;
  Note note_;
};
