// The verify pass: reads the test files 1.kst, 2.kst, ... back in 1 MByte blocks, straight
// from the medium, hands each block to the sector check, and at the end checks that exactly
// sizeMB MByte were found. A block whose read fails is read again in parts: the sectors that
// cannot be read are counted as unreadable, the first read error is kept as the medium's fault,
// and the pass goes on. Worker thread. Returns when the data was complete and on a stop request;
// every other outcome (a medium that stopped answering among them) ends the run through the
// error operations.
#pragma once

void VerifyPass();
