#pragma once

// The model reaching up into the view and the files: both refused.
#include "animator/files/SheetBrowser.hpp"
#include "animator/model/Fine.hpp"
#include "animator/view/Canvas.hpp"
#include <string>
