// The whole main window on every page of the wizard, put together as the
// program puts it together (the window, the eight frames, the eleven page
// states over the page controller), with a made-up card's drives, a disk
// image being written, and found files with their thumbnails.
#pragma once

#include <set>

#include "wizard/page_states.h"

namespace wizard::testing {

// Keeps the scenes linked into a program that names this.
void LinkWindowScenes();

// The pages the window scenes built so far have ended on.
std::set<TXVLMPageID> WindowScenePages();

}  // namespace wizard::testing
