/*
 * Fills 1 MByte buffers with the test pattern through the fill of Kernels().
 */
#include "engine/pattern.h"

#include "engine/pattern_kernels.h"
#include "engine/session.h"

void FillPattern(IoBuffer& block, uint64_t offset) {
  Kernels().fill(block.sectors, kSectorsPerBlock, offset);
}

void FillPattern(uint64_t offset) { FillPattern(*TestSession.ioBuffer, offset); }
