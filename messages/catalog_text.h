// The programs' one way to fetch a message text. The catalog library may be
// the product's own, which checks nothing: a text is checked here, so that a
// translated or tampered catalog can never make a format read what the caller
// did not pass, or build a huge text.
#pragma once

namespace qx {

// The text of message `number`: the open catalog's when its printf
// conversions match those of the built-in default (qx_message_table), else
// the default; the default too when no catalog is open (a message of the
// start-up or of the end of a run); "" for a number outside the table.
// Valid until win32_catclose.
const char* CatalogText(int number);

// What a program's stop does with the message catalog: closes it, or leaves
// it as it is (still open after some failures, or never opened).
enum class CatalogAtStop { Close, LeaveOpen };

// Closes the catalog (win32_catclose) when `catalog` says so.
void EndCatalog(CatalogAtStop catalog);

}  // namespace qx
