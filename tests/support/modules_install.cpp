// Every test program runs with the executive's module table filled, as the
// game does from its first line.
#include "program/modules.h"

namespace {
const bool installed = (program_install_modules(), true);
}
