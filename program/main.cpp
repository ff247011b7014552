// The program's top: the player's folder over the data, the switches and
// configuration file, the disc and memory checks, then the start-up sequence,
// which never returns.
#include <csignal>

#include "platform/host/host.h"
#include "platform/process.h"
#include "program/modules.h"
#include "program/player_files.h"
#include "program/startup.h"
#include "shell/entry.h"

int main(int argc, char** argv) {
    platform_output_never_waits();
    host_refuse_unseen_start();
    std::signal(SIGINT, SIG_IGN);
#ifdef SIGBREAK
    std::signal(SIGBREAK, SIG_IGN);
#endif
    program_install_modules();
    player_files_start();
    apply_command_line(argc, argv);
    check_disc_and_memory();
    startup_sequence();
}
