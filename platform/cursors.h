// Shapes of the toolkit's own cursors that programs install in the screen's
// cursor table under their own numbers (the framework's hand and pick
// cursors), so that no layer above the platform needs the toolkit's values.
#pragma once

namespace plat {

enum class TCursorShape { csOpenHand, csPointingHand, csCross };

// The value the screen's cursor table holds for the shape.
int CursorShape(TCursorShape shape);

}  // namespace plat
