// The controls through which the user picks a language: a menu item whose
// radio sub-items name the offered languages, or a combo box that lists
// them. The application wizard fills them and checks the current language
// through the hooks installed here.
#pragma once

namespace ui {

void install_language_control_hooks();

}  // namespace ui
