#pragma once

// The program's one override pointer. Qt keeps override pointers as a stack and takes back the
// top one, so operations and boxes that end out of order would take back each other's; here
// each only counts itself in or out. The hourglass shows while any long operation is under way,
// the arrow over a box or dialog the user must answer, and nothing once neither is left.
namespace ProgramPointer {
void holdBusy();
void releaseBusy();
} // namespace ProgramPointer

// The ordinary arrow over a box or dialog for as long as this object lives.
class ArrowOverBox {
public:
    ArrowOverBox();
    ~ArrowOverBox();
    ArrowOverBox(const ArrowOverBox &) = delete;
    ArrowOverBox &operator=(const ArrowOverBox &) = delete;
};
