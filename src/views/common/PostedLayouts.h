#pragma once

// The layout requests a change of size posts go up a level a turn, and a turn may paint in
// between: a frame with the widgets below placed for the new size and those around them for the
// old one. Serves them all now, as many levels as the widgets nest at most.
void settlePostedLayouts();
