// Registers the program's resource script with the window system's tables.
// Safe to call more than once and from any thread; the first call registers.
#pragma once

void RegisterProgramResources();
