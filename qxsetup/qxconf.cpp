#include "qxsetup/qxconf.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "QXCore/stanza.h"
#include "messages/catalog_text.h"
#include "messages/msgtable.h"
#include "platform/msgbox.h"

namespace {

void* SystemAllocate(size_t size) { return std::malloc(size); }

QxconfAllocator g_allocator = &SystemAllocate;

// Running out of memory for a looked-up value is not survivable: the programs
// cannot tell a missing setting from a lost one. The box is shown even in
// silent mode, since the process is about to end without any other trace.
[[noreturn]] void AbortOutOfMemory() {
  platform::msgbox::Show(platform::msgbox::MakeBox(qx::CatalogText(MSG_ERROR), std::nullopt,
                                                   platform::msgbox::Icon::Error, platform::msgbox::Buttons::Ok,
                                                   platform::msgbox::Layer::Normal));
  std::abort();
}

char* CopyOrAbort(std::string_view text) {
  char* copy = static_cast<char*>(g_allocator(text.size() + 1));
  if (copy == nullptr) AbortOutOfMemory();
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

constexpr size_t kAttributePrefixLength = 3;  // "dc="

// Writes the dotted form of `name` to `out`, returns its length. Splitting is
// done on a view, so the caller's text is left as it was.
size_t WriteDomain(std::string_view name, char* out) {
  size_t used = 0;
  while (!name.empty()) {
    const size_t componentStart = name.find_first_not_of(',');
    if (componentStart == std::string_view::npos) break;
    name.remove_prefix(componentStart);
    const std::string_view component = name.substr(0, name.find(','));
    name.remove_prefix(component.size());
    if (component.size() <= kAttributePrefixLength) break;
    const std::string_view value = component.substr(kAttributePrefixLength);
    std::memcpy(out + used, value.data(), value.size());
    used += value.size();
    out[used++] = '.';
  }
  return used;
}

}  // namespace

void qxconf_set_allocator(QxconfAllocator allocator) {
  g_allocator = allocator != nullptr ? allocator : &SystemAllocate;
}

char* qxconf_get_value(const char* path, const char* stanza, const char* entry) {
  if (path == nullptr) return nullptr;
  int status = 0;
  unique_stanza handle(stanza_open(path, STANZA_MODE_READ, &status));
  if (!handle) return nullptr;
  if (stanza_get(handle.get(), stanza, entry) != 1) return nullptr;
  return CopyOrAbort(handle->entry_value ? *handle->entry_value : std::string_view());
}

void qxconf_dn_to_domain(const char* name, char** domain) {
  if (name == nullptr || domain == nullptr) return;
  // The result is never longer than the name: each component loses three
  // characters and gains one full stop in place of its comma.
  const size_t nameLength = std::strlen(name);
  char* result = static_cast<char*>(g_allocator(nameLength + 1));
  if (result == nullptr) return;
  const size_t used = WriteDomain(std::string_view(name, nameLength), result);
  result[used] = '\0';
  *domain = result;
}
