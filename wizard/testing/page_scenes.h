// The welcome, action and disk pages as scripts/screenshots shows them: the
// disk page over a made-up machine (a card, a USB stick, a system disk),
// once with the size group a card of unknown size asks for.
#pragma once

namespace wizard::testing {

// Keeps the page scenes linked into a program that names this.
void LinkPageScenes();

}  // namespace wizard::testing
