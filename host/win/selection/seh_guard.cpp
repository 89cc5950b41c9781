#include "host/win/selection/seh_guard.h"

#include <windows.h>

namespace {

constexpr int kReturnedFalse = 0;
constexpr int kReturnedTrue = 1;
constexpr int kThrew = 2;
constexpr int kCrashed = -1;

int callRoutine(void* context) {
    const auto& routine = *static_cast<const std::function<bool()>*>(context);
    try {
        return routine() ? kReturnedTrue : kReturnedFalse;
    } catch (...) {
        return kThrew;
    }
}

}  // namespace

#if defined(_MSC_VER)

namespace quillon::host {
GuardedResult runGuarded(const std::function<bool()>& routine) {
    int result = kCrashed;
    __try {
        result = callRoutine(const_cast<std::function<bool()>*>(&routine));
    } __except (EXCEPTION_EXECUTE_HANDLER) {
        result = kCrashed;
    }
    if (result == kReturnedTrue) return GuardedResult::returnedTrue;
    return result == kReturnedFalse ? GuardedResult::returnedFalse : GuardedResult::crashed;
}
}  // namespace quillon::host

#else

// GCC has no __try/__except. The trampoline below is a function with its own unwind data whose
// exception handler is the system's C scope-table handler with one scope around the call: when
// the filter accepts an exception, the system unwinds to the trampoline and it returns -1.
extern "C" int quillonSehGuardedCall(int (*routine)(void*), void* context);

extern "C" LONG quillonSehFilter(EXCEPTION_POINTERS* pointers, void* /*establisherFrame*/) {
    // GCC raises its own C++ throws and unwinds as structured exceptions ("GCC" in the low
    // bytes of the code); those belong to the C++ handlers above and must pass through.
    const DWORD code = pointers->ExceptionRecord->ExceptionCode;
    if ((code & 0x00FFFFFFu) == 0x00474343u) return EXCEPTION_CONTINUE_SEARCH;
    return EXCEPTION_EXECUTE_HANDLER;
}

asm(R"(
    .text
    .p2align 4
    .globl quillonSehGuardedCall
    .def quillonSehGuardedCall; .scl 2; .type 32; .endef
    .seh_proc quillonSehGuardedCall
quillonSehGuardedCall:
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    .seh_handler __C_specific_handler, @except
    .seh_handlerdata
    .long 1
    .rva .LquillonGuardBegin, .LquillonGuardEnd, quillonSehFilter, .LquillonGuardCaught
    .text
.LquillonGuardBegin:
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    nop
.LquillonGuardEnd:
    addq $40, %rsp
    retq
.LquillonGuardCaught:
    movl $-1, %eax
    addq $40, %rsp
    retq
    .seh_endproc
)");

namespace quillon::host {
GuardedResult runGuarded(const std::function<bool()>& routine) {
    const int result =
        quillonSehGuardedCall(&callRoutine, const_cast<std::function<bool()>*>(&routine));
    if (result == kReturnedTrue) return GuardedResult::returnedTrue;
    return result == kReturnedFalse ? GuardedResult::returnedFalse : GuardedResult::crashed;
}
}  // namespace quillon::host

#endif
