// The record of the unfinished object kept in memory, for tests. Every write
// is passed to `note` (when given) as "record.Set" with the name or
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

  explicit MemoryRecord(std::string name = std::string(), Note note = nullptr)
      : name_(std::move(name)), note_(std::move(note)) {}

  std::string Name() const override { return name_; }
  bool Set(const std::string& name) override { return Write("record.Set", {name}, name); }
  bool Clear() override { return Write("record.Clear", {}, std::string()); }

  bool writable = true;

 private:
  bool Write(const std::string& change, const std::vector<std::string>& arguments, const std::string& name) {
    if (note_) note_(change, arguments);
    if (!writable) return false;
    name_ = name;
    return true;
  }

  std::string name_;
  Note note_;
};
