// Processor I/O: one-byte port access and the interrupt-enable flag.
#pragma once

#include <cstdint>

uint8_t inPort(uint16_t port);
void outPort(uint16_t port, uint8_t value);

void disableInterrupts();
void enableInterrupts();
