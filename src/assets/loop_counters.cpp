/*
 * Defines the shared counters, 16 bits wide so that loops can count past 255.
 */
#include "assets/loop_counters.h"

uint16_t loopI;
uint16_t loopJ;
