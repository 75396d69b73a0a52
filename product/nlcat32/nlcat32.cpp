// Stand-in for the product's message catalog library: built-in texts only
// (the catalog file reader comes later).
#include "product/nlcat32/nlcat32.h"

namespace {
const win32_msg_rec* g_table = nullptr;
int g_count = 0;
}  // namespace

extern "C" {

int win32_catopen(const char* /*name*/, int count, const win32_msg_rec* table) {
  g_table = table;
  g_count = count;
  return 0;
}

const char* win32_catgets(int number) {
  for (int i = 0; g_table != nullptr && i < g_count && g_table[i].text != nullptr; ++i) {
    if (g_table[i].number == number) return g_table[i].text;
  }
  return "";
}

void win32_catclose(void) {}

}  // extern "C"
