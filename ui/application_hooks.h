// Joins the framework's application to the window layer's: the title of the
// hidden message windows is the application's, a close or copy-data request
// from another program minimizes, restores or raises the main form, and a
// message window relays the application's events while it exists.
#pragma once

namespace ui {

// Installs the hooks; a GUI program calls it once before its message windows exist.
void install_application_hooks();
// Puts back the headless behaviour (the stored title, no window to move).
void remove_application_hooks();

}  // namespace ui
