// Reading the server's installation path (wide form), and registering and
// deleting the server's Windows service "RKWeb".
//
// Result convention: RegisterSendralService and DeleteSendralService give 0
// for success and 1 for failure, the opposite of the registry writers.
#pragma once

#include <string>

#include "platform/registry.h"

// The value's text as a newly malloc'ed, always terminated wide string, or
// null when the key or value is missing or cannot be read. The key is looked
// up under HKEY_LOCAL_MACHINE in the given view; the caller frees the result.
wchar_t* GetQXPath(const wchar_t* key, const wchar_t* value, platform::registry::View view);

// Removes any registration of "RKWeb" (stop control, a stopping service
// awaited, then deletion; a deleted service still marked for delete awaited
// until it goes) and registers the service anew with the server's
// "bin\sendrald.exe" as its executable (the server key's "Path" is read in the
// product's view). The waits are bounded by the service's wait hint
// (StopWaitLimitMs). A failing manager call is printed
// with its label through PrintSystemError; a missing server "Path" is shown
// in a message box captioned "GetQXPath", even in silent mode.
int RegisterSendralService(platform::registry::View registryView);

// Sends "RKWeb" the stop control, waits (bounded) while it is stopping, and
// deletes it; 0 when it is gone or was never there. A service that does not
// stop in time is said so on standard error and deleted all the same.
int DeleteSendralService();

// The service's command line for an executable path: quoted when the path
// holds a blank or a tab, so that the manager cannot take a shorter prefix
// of it for the program; empty when the path holds such a character and a
// quote as well (no command line names it).
std::wstring ServiceImagePath(const std::wstring& executable);
