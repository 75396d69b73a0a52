#include "messages/catalog_text.h"

#include "messages/conversions.h"
#include "messages/msgtable.h"
#include "product/nlcat32/nlcat32.h"

namespace qx {

namespace {

const char* DefaultText(int number) {
  for (const win32_msg_rec& record : qx_message_table) {
    if (record.text != nullptr && record.number == number) return record.text;
  }
  return "";
}

}  // namespace

const char* CatalogText(int number) {
  const char* fallback = DefaultText(number);
  const char* text = win32_catgets(number);
  // Before the open and after the close the library has no text at all.
  if (text == nullptr || *text == '\0' || !SameConversions(text, fallback)) return fallback;
  return text;
}

void EndCatalog(CatalogAtStop catalog) {
  if (catalog == CatalogAtStop::Close) win32_catclose();
}

}  // namespace qx
