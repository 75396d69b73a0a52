/*
 * Shows messages to the user as text on standard error, as message boxes, or both; the warning box
 * takes its caption from the message catalog.
 */
#include "messages/display.h"

#include <string>

#include "messages/catalog_text.h"
#include "messages/msgtable.h"
#include "platform/console.h"
#include "platform/msgbox.h"

int qx_silent = 0;

void display_message(const char* text) {
  // Wide on a console, so that a translated text reads right there.
  platform::console::WriteError("\n" + std::string(text) + "\n");
  // Tested after the write, so a silent run still leaves its text on standard error but doesn't
  // wait for a click.
  if (qx_silent != 0) return;
  platform::msgbox::Show(platform::msgbox::MakeBox(text, qx::CatalogText(MSG_ERROR), platform::msgbox::Icon::Warning,
                                                   platform::msgbox::Buttons::Ok));
}

void ShowDiagnosticBox(int verbose, const char* text) {
  if (verbose == 0) return;
  platform::msgbox::Show(
      platform::msgbox::MakeBox(text, "debug", platform::msgbox::Icon::Information, platform::msgbox::Buttons::Ok));
}
