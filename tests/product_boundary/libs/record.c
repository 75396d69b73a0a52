/*
 * Opens and closes the file on each call, so lines from several libraries land in one file in call
 * order.
 */
#include "record.h"

#include <stdio.h>
#include <stdlib.h>

void record_call(const char* call) {
  const char* path = getenv("QX_BOUNDARY_RECORD");
  if (path == NULL) return;
  FILE* file = fopen(path, "a");
  if (file == NULL) return;
  fprintf(file, "%s\n", call);
  fclose(file);
}
