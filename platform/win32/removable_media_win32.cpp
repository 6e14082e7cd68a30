#include "platform/removable_media.h"

// Windows gives removable media drive letters of their own, and the shell's folder browser
// shows them wherever it starts.
std::wstring RemovableMediaDirectory() { return std::wstring(); }
