// The record of the authorization objects a configuration is building, kept
// in the server key's value "Unfinished" beside the installation state. The
// value exists only while it names an object: a configuration deletes it once
// nothing is unfinished, the deconfiguration keeps it while it names an
// object (the next configuration finishes that object), and the removal
// deletes it.
//
// Result convention: true when the registry holds what was asked.
#pragma once

#include <string>

#include "config/sdconfig.h"
#include "platform/registry.h"

class RegistryUnfinishedObjectRecord : public UnfinishedObjectRecord {
 public:
  explicit RegistryUnfinishedObjectRecord(platform::registry::View registryView) : registryView_(registryView) {}
  std::string Name() const override;
  // An empty text deletes the value, as Clear does.
  bool Set(const std::string& names) override;
  // Deletes the value; true also when there was none.
  bool Clear() override;

 private:
  platform::registry::View registryView_;
};

// The deconfiguration: deletes the value when it names nothing (an empty one
// an earlier version left); a value that names an object stays.
bool ForgetEmptyUnfinishedRecord(platform::registry::View registryView);
