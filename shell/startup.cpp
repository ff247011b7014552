#include "shell/startup.h"

#include "shell/error.h"
#include "shell/memstack.h"

// Stand-in until the start-up sequence is built: set up memory the way the
// sequence begins, then end in order.
void startup_sequence() {
    mem_register_exit();
    main_heap_init();
    low_pool_init();
    exit_program(0);
}
