// The record of the authorization objects a configuration is building, kept
// in the server key's value "Unfinished" beside the installation state: the
// names, one a line. The value exists only while it names an object: a configuration deletes it once
// nothing is unfinished, the deconfiguration keeps it while it names an
// object (the next configuration finishes that object), and the removal
// deletes it.
//
// Result convention: true when the registry holds what was asked.
#pragma once

#include <string>
#include <vector>

#include "config/sdconfig.h"
#include "platform/registry.h"

class RegistryUnfinishedObjectRecord : public UnfinishedObjectRecord {
 public:
  explicit RegistryUnfinishedObjectRecord(platform::registry::View registryView) : registryView_(registryView) {}
  std::vector<std::string> Names() const override;
  // No names delete the value, as Clear does.
  bool SetNames(const std::vector<std::string>& names) override;
  // Deletes the value; true also when there was none.
  bool Clear() override;

 private:
  platform::registry::View registryView_;
};

// The deconfiguration: deletes the value when it names nothing (an empty one
// an earlier version left); a value that names an object stays.
bool ForgetEmptyUnfinishedRecord(platform::registry::View registryView);

// The value's text and the names it holds: one a line, empty lines skipped.
std::vector<std::string> UnfinishedNamesIn(const std::string& text);
std::string UnfinishedRecordText(const std::vector<std::string>& names);
