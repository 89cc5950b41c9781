// Joins the calling thread to a COM apartment for the lifetime of the object and leaves it
// again, on the same thread. A thread that is already in an apartment of the other kind stays
// in it (COM can still be used there), and then nothing is left on destruction.
#pragma once

#include <objbase.h>

namespace quillon::host::audio {

class ComApartment {
public:
    explicit ComApartment(DWORD model);  // COINIT_MULTITHREADED or COINIT_APARTMENTTHREADED
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // False only when COM cannot be used on this thread at all.
    bool usable() const { return _usable; }

private:
    bool _joined = false;
    bool _usable = false;
};

}  // namespace quillon::host::audio
