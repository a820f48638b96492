// The view may include the model; the UI library it may not.
#include "animator/model/Fine.hpp"
#include <imgui.h>
