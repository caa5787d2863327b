/*
 * Hands the whole program over to program_entry and returns its exit status.
 */
#include "run.hpp"

int main() { return lunavera::program_entry(); }
