#pragma once

// Runs the program from start-up to shutdown and gives its exit status.
// Command-line arguments are not read; the toolkit never sees them either.
int runApplication();
