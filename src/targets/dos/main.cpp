// The program's entry on DOS; the start-up calls it once .bss is clear and the
// global constructors have run.
#include "app/program_flow.h"

extern "C" int main() { vistadorMain(); }
