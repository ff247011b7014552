// The stores stations of the ordnance page.
#pragma once
#include <cstdint>

#include "frontend/gui.h"
