// The panel includes anything below it, and the UI library.
#include "animator/files/SheetBrowser.hpp"
#include "animator/view/Draws.hpp"
#include <imgui.h>
