/*
 * Entry point: passes the command line to game_main and returns 0 once it returns.
 */
#include "shell/entry.h"

int main(int argc, char** argv) { game_main(argc, argv); }
