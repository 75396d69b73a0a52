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
  if (qx_silent != 0) return;
  platform::msgbox::Box box;
  box.text = text;
  box.caption = qx::CatalogText(MSG_ERROR);
  box.buttons = platform::msgbox::Buttons::Ok;
  box.icon = platform::msgbox::Icon::Warning;
  box.topmost = true;
  platform::msgbox::Show(box);
}

void ShowDiagnosticBox(int verbose, const char* text) {
  if (verbose == 0) return;
  platform::msgbox::Box box;
  box.text = text;
  box.caption = "debug";
  box.buttons = platform::msgbox::Buttons::Ok;
  box.icon = platform::msgbox::Icon::Information;
  box.topmost = true;
  platform::msgbox::Show(box);
}
