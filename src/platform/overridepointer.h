#pragma once

// The program's one override pointer. Qt keeps override pointers as a stack and takes back the
// top one, so operations and boxes that end out of order would take back each other's; here
// each only counts itself in or out. The hourglass shows while any long operation is under way
// and no box or dialog is open: over a box the widgets show their own pointers (the text
// field's I-beam, the splitters' and edges' arrows for resizing).
namespace OverridePointer {
void holdBusy();
void releaseBusy();
void boxOpened();
void boxClosed();
} // namespace OverridePointer
