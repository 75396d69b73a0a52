/* Administration: no management server. Every call fails (0) and hands back
   neither an object nor a response; the readers answer "nothing". */
#include <stddef.h>

#include "record.h"

/* The common ending of the calls that take a response slot. It records the call under the given
   name and clears the slot, so the caller cannot go on to read or free a stale pointer. The slot
   itself may be null. Success is non-zero in this interface, so the 0 must not be read as "no
   error". */
static int fail(const char* call, void** response) {
  record_call(call);
  if (response != NULL) *response = NULL;
  return 0;
}

int qxadmin_context_createdefault(const char* user, const char* password, void** context, void** response) {
  (void)user, (void)password;
  /* Cleared as well as the response: a caller that ignores the result holds a null context, which
     the other functions here accept because they never look at it. */
  if (context != NULL) *context = NULL;
  return fail("rkadminapi qxadmin_context_createdefault", response);
}

int qxadmin_group_get(void* context, const char* group, void** object, void** response) {
  (void)context, (void)group;
  /* An object variable reused from an earlier lookup is overwritten too, so it cannot pass for a
     group that was found. */
  if (object != NULL) *object = NULL;
  return fail("rkadminapi qxadmin_group_get", response);
}

const char* qxadmin_group_getdn(void* object) {
  (void)object;
  record_call("rkadminapi qxadmin_group_getdn");
  /* Matches qxadmin_group_get, which never yields an object to take a name from. */
  return NULL;
}

int qxadmin_group_create2(void* context, const char* group, const char* dn, const char* cn, const char* container,
                          void** response) {
  (void)context, (void)group, (void)dn, (void)cn, (void)container;
  /* The record holds the function's name only; none of the arguments reach it, here or in the
     other calls. */
  return fail("rkadminapi qxadmin_group_create2", response);
}

/* The calls of the form (context, text, text, response). */
#define TWO_TEXTS(name)                                                             \
  int name(void* context, const char* first, const char* second, void** response) { \
    (void)context, (void)first, (void)second;                                       \
    return fail("rkadminapi " #name, response);                                     \
  }
/* Each use defines one complete function, and #name turns its name into the recorded text: this
   one writes "rkadminapi qxadmin_group_setdescription". Renaming a function therefore changes the
   record too. */
TWO_TEXTS(qxadmin_group_setdescription)
TWO_TEXTS(qxadmin_group_addmember)
TWO_TEXTS(qxadmin_group_removemember)
TWO_TEXTS(qxadmin_protobj_attachacl)
TWO_TEXTS(qxadmin_acl_setdescription)
TWO_TEXTS(qxadmin_acl_setanyother)
TWO_TEXTS(qxadmin_acl_setunauth)

int qxadmin_objectspace_create(void* context, const char* name, int type, const char* description, void** response) {
  (void)context, (void)name, (void)type, (void)description;
  return fail("rkadminapi qxadmin_objectspace_create", response);
}

int qxadmin_protobj_create(void* context, const char* name, int type, const char* description, void** response) {
  (void)context, (void)name, (void)type, (void)description;
  return fail("rkadminapi qxadmin_protobj_create", response);
}

int qxadmin_protobj_delete(void* context, const char* object, void** response) {
  (void)context, (void)object;
  return fail("rkadminapi qxadmin_protobj_delete", response);
}

int qxadmin_acl_create(void* context, const char* acl, void** response) {
  (void)context, (void)acl;
  return fail("rkadminapi qxadmin_acl_create", response);
}

int qxadmin_acl_setgroup(void* context, const char* acl, const char* group, const char* permissions, void** response) {
  (void)context, (void)acl, (void)group, (void)permissions;
  return fail("rkadminapi qxadmin_acl_setgroup", response);
}

int qxadmin_acl_setuser(void* context, const char* acl, const char* user, const char* permissions, void** response) {
  (void)context, (void)acl, (void)user, (void)permissions;
  return fail("rkadminapi qxadmin_acl_setuser", response);
}

int qxadmin_response_getcount(void* response) {
  (void)response;
  record_call("rkadminapi qxadmin_response_getcount");
  /* A loop over the messages from index 0 up to this count runs zero times, so
     qxadmin_response_getmessage is not reached that way. */
  return 0;
}

const char* qxadmin_response_getmessage(void* response, int index) {
  (void)response, (void)index;
  record_call("rkadminapi qxadmin_response_getmessage");
  /* Holds for index 0 too, so a caller that skips the count must test for null before printing. */
  return NULL;
}

int qxadmin_response_getreason(void* response) {
  (void)response;
  record_call("rkadminapi qxadmin_response_getreason");
  /* The reason stays 0 even after a failed call; failure shows only in that call's own result. */
  return 0;
}

void qxadmin_free(void* object) {
  (void)object;
  /* Nothing is released, since no function here allocates. Null or a repeated call only adds a
     line to the record. */
  record_call("rkadminapi qxadmin_free");
}
