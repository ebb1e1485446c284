/*
 * Hands control to runApplication, whose result becomes the exit status.
 */
#include "qt/application.h"

int main() { return runApplication(); }
