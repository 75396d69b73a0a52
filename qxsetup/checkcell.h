// Asking the runtime's probe tool whether the management server answers.
#pragma once

// 1 when "<runtimeDir>/sbin/tlsprobe.exe -ping -h HOST -p PORT" ran and exited
// with 0, else 0. An absent host or port gives 0 without running anything.
int CheckCell(const char* runtimeDir, const char* host, const char* port);
