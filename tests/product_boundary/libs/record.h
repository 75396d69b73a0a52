#pragma once

/* Appends "<call>\n" to the file named by QX_BOUNDARY_RECORD, if set. */
void record_call(const char* call);
