// The null target's entry: the program, once.
#include "app/program_flow.h"

int main() { vistadorMain(); }
