// The start-up sequence: runs once from main and never returns.
#pragma once

[[noreturn]] void startup_sequence();
