// The boundary to the product's administration library: exactly the calls
// the programs make. Every object call gives 1 for success and any other
// value for failure, which callers pass on. A call hands back a response
// through its last argument, on success as on failure; the caller owns it and
// releases it with qxadmin_free.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef struct qxadmin_context qxadmin_context;    // never released by the programs
typedef struct qxadmin_response qxadmin_response;  // released with qxadmin_free
typedef struct qxadmin_group qxadmin_group;        // released with qxadmin_free

int qxadmin_context_createdefault(const char* user, const char* password, qxadmin_context** context,
                                  qxadmin_response** response);

int qxadmin_group_get(qxadmin_context* context, const char* group, qxadmin_group** object, qxadmin_response** response);
// The group's registry DN, owned by the group object; NULL when it has none.
const char* qxadmin_group_getdn(qxadmin_group* object);
int qxadmin_group_create2(qxadmin_context* context, const char* group, const char* dn, const char* cn,
                          const char* container, qxadmin_response** response);
// 0 means failure.
int qxadmin_group_setdescription(qxadmin_context* context, const char* group, const char* description,
                                 qxadmin_response** response);
int qxadmin_group_addmember(qxadmin_context* context, const char* group, const char* principal,
                            qxadmin_response** response);
int qxadmin_group_removemember(qxadmin_context* context, const char* group, const char* principal,
                               qxadmin_response** response);

int qxadmin_objectspace_create(qxadmin_context* context, const char* name, int type, const char* description,
                               qxadmin_response** response);

int qxadmin_protobj_create(qxadmin_context* context, const char* name, int type, const char* description,
                           qxadmin_response** response);
int qxadmin_protobj_attachacl(qxadmin_context* context, const char* object, const char* acl,
                              qxadmin_response** response);
int qxadmin_protobj_delete(qxadmin_context* context, const char* object, qxadmin_response** response);

int qxadmin_acl_create(qxadmin_context* context, const char* acl, qxadmin_response** response);
int qxadmin_acl_setdescription(qxadmin_context* context, const char* acl, const char* description,
                               qxadmin_response** response);
int qxadmin_acl_setgroup(qxadmin_context* context, const char* acl, const char* group, const char* permissions,
                         qxadmin_response** response);
int qxadmin_acl_setuser(qxadmin_context* context, const char* acl, const char* user, const char* permissions,
                        qxadmin_response** response);
int qxadmin_acl_setanyother(qxadmin_context* context, const char* acl, const char* permissions,
                            qxadmin_response** response);
int qxadmin_acl_setunauth(qxadmin_context* context, const char* acl, const char* permissions,
                          qxadmin_response** response);

int qxadmin_response_getcount(qxadmin_response* response);
const char* qxadmin_response_getmessage(qxadmin_response* response, int index);
// For the response of a failed call: 1 when the object or membership already
// exists.
int qxadmin_response_getreason(qxadmin_response* response);

// Releases a response or a group object; NULL is allowed.
void qxadmin_free(void* object);

#ifdef __cplusplus
}
#endif
