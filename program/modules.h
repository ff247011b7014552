// The executive's table of module entry points, filled here at the top so that
// the simulation core reaches the modules above it only through the table.
#pragma once

// Fills module_table and module_query with every module's operations. Called
// first thing by the program (and by tools and tests that run missions).
void program_install_modules();
