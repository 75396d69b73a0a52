// The programs' built-in message table and the numbers they fetch.
#pragma once

#include "product/nlcat32/nlcat32.h"

// Records in the table, the end record included; the count handed to
// win32_catopen. The numbers run from 1 to 251, one record each: the
// product's catalog library may rely on that count, so an added text takes
// a free number inside that range, never one above it.
constexpr int kMessageTableCount = 252;
constexpr const char* kCatalogName = "rkwntcfg.cat";

extern "C" const win32_msg_rec qx_message_table[kMessageTableCount];

enum MessageNumber : int {
  MSG_PRODUCT_NAME = 7,             // "Hallgard Sendral"
  MSG_SERVICE_START_FAILED = 26,    // "Startup of the %s Service failed"
  MSG_ERROR_CONFIGURING = 30,       // "Error Configuring %s Server"
  MSG_NO_BASE_DIRECTORY = 31,       // "Unable to determine Hallgard Base Directory"
  MSG_ERROR = 35,                   // "Error"
  MSG_NO_REGISTRY_INFO = 41,        // "Could not get configuration information from Hallgard Registry"
  MSG_MANAGER_NOT_RUNNING = 45,     // "RKMgr: not running"
  MSG_CONFIRM_REMOVE = 54,          // "Are you sure you wish to completely remove the %s component?"
  MSG_CONFIRM_REMOVE_CAPTION = 56,  // "Confirm Component Removal"
  MSG_LEDRAINIT_ERROR_1 = 60,       // 60..70: LedraInit exit codes 1..11
  MSG_MUST_DECONFIGURE = 116,       // "The %s package must be de-configured first"
  MSG_REQUIRED_FLAG = 130,
  MSG_REQUIRED_WITH = 131,
  MSG_INVALID_FLAG = 132,
  MSG_NO_OTHER_FLAGS = 133,
  MSG_USER_REGISTRY_NOT_DETECTED = 188,  // "User registry could not be detected"
  MSG_ALREADY_CONFIGURED = 223,          // "%s is already configured."
  MSG_OTHER_INSTANCE = 226,
  MSG_LEDRAINIT_FAILED = 230,  // "LedraInit Failed."
  // Texts the programs added after the product's own.
  MSG_ANOTHER_RUN = 231,              // another run holds the machine
  MSG_RIGHTS_REQUIRED = 232,          // 232..235: the missing administrator rights
  MSG_RIGHT_WRITE_KEY = 233,          // "- write the registry key HKEY_LOCAL_MACHINE\\%s"
  MSG_RIGHT_MANAGE_SERVICES = 234,    // "- create and delete Windows services"
  MSG_RIGHTS_NOTHING_CHANGED = 235,   // "Run the program as an administrator. ..."
  MSG_SERVICE_STOP_TIMEOUT = 236,     // "The service %s did not stop within %lu seconds; ..."
  MSG_CANNOT_START = 237,             // "cannot start \"%s\": %s"
  MSG_SYSTEM_ERROR_CODE = 238,        // "error %lu": a system error without a text
  MSG_LEDRAINIT_UNKNOWN_CODE = 239,   // "LedraInit error %d: unknown exit code"
  MSG_REMOVAL_UNCONFIRMED = 240,      // nobody could confirm the removal
  MSG_END_NOT_OBSERVED = 241,         // "the end of \"%s\" could not be observed"
  MSG_INVALID_SECRET_VALUE = 242,     // a secret option's value refused, named by its option only
  MSG_LOCK_FILE_HELD = 243,           // "ERROR:  The lock file \"%s\" is held by another process. ..."
  MSG_LOCK_FILE_UNTRUSTED = 244,      // "ERROR:  The lock file \"%s\" is not a regular file owned by this account ..."
  MSG_UNFINISHED_NOT_RECORDED = 245,  // "The unfinished object %s cannot be recorded."
  MSG_UNFINISHED_NOT_CLEARED = 246,   // "The record of the unfinished object %s cannot be cleared."
  MSG_UNFINISHED_RECORD_NOT_CLEARED = 247,  // "The record of the unfinished object cannot be cleared."
  MSG_STATE_NOT_RECORDED = 248,             // "ERROR:  The installation state \"%s\" could not be recorded ...: %s"
};
