// What the HUD uses of the frame driver, the composer and the MFD frame.
#pragma once
#include <cstdint>

#include "cockpit/composer.h"
#include "cockpit/frame.h"
#include "cockpit/mfd.h"
