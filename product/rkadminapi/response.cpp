/*
 * Gives C callers read access to response and group objects, answering a null object with a null
 * pointer or 0.
 */
#include "product/rkadminapi/response.h"

#include <cstddef>

extern "C" {

const char* qxadmin_group_getdn(qxadmin_group* object) {
  return object == nullptr || object->dn.empty() ? nullptr : object->dn.c_str();
}

int qxadmin_response_getcount(qxadmin_response* response) {
  return response == nullptr ? 0 : static_cast<int>(response->messages.size());
}

const char* qxadmin_response_getmessage(qxadmin_response* response, int index) {
  // The range is checked while index is still signed, since -1 cast to size_t would become a huge
  // position.
  if (response == nullptr || index < 0 || index >= static_cast<int>(response->messages.size())) return nullptr;
  return response->messages[static_cast<std::size_t>(index)].c_str();
}

int qxadmin_response_getreason(qxadmin_response* response) { return response == nullptr ? 0 : response->reason; }

}  // extern "C"
