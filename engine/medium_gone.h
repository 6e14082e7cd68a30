// The end of a run whose medium stopped answering. Worker thread, after a transfer failed.
#pragma once

// Ends the run with the medium-gone message when the target's medium no longer answers or the
// target now lies on another volume: a medium that went away ends the run at once, instead of
// being read as unreadable sectors or written past.
void EndRunIfMediumGone();
