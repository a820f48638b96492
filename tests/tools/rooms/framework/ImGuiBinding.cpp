// The framework's binding may include the UI library, but no animator room.
#include "animator/model/Fine.hpp"
#include <imgui.h>
