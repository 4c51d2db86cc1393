#pragma once
// The OpenGL driver keeps a few allocations for the life of the process and
// unloads its modules before a leak checker looks, so their reports could
// neither be attributed nor suppressed. Keeping every library loaded until
// the process ends makes them nameable (sanitizer builds suppress them).

// Pins every shared library loaded so far; call once the GL context exists.
void keep_system_libraries_loaded();
