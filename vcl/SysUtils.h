// Exceptions: the base class and every kind the program and its class library raise.
// Portable: no <windows.h>. Messages are valid UTF-8, whatever text went into them (see Format).
#pragma once

#include "Consts.h"

#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    // One of the class library's texts, kept by its address: making, throwing or copying such an
    // exception needs no memory, so a read error is still one when memory has run out, and the
    // report that it has can be made.
    explicit Exception(TResourceString message) noexcept : fixed_(message.Text) {}
    std::string Message() const { return fixed_ ? std::string(fixed_) : message_; }
    const char* what() const noexcept override { return fixed_ ? fixed_ : message_.c_str(); }

private:
    std::string message_;
    const char* fixed_ = nullptr;
};

// The hierarchy:
//   Exception
//     EAbort                  silent: reported by nobody
//     EOutOfMemory
//       EOutOfResources       a bitmap or a drawing surface the system cannot make
//     EInvalidOperation
//     EStreamError
//       EFOpenError
//       EFilerError
//         EReadError
//     EInvalidGraphic
//     ERegistryException
//     EResNotFound
// NOLINTBEGIN(bugprone-macro-parentheses): a class's name and its base take no parentheses.
#define ZANDREL_EXCEPTION(Name, Base)                                                              \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    }
// NOLINTEND(bugprone-macro-parentheses)

ZANDREL_EXCEPTION(EAbort, Exception);
ZANDREL_EXCEPTION(EOutOfMemory, Exception);
ZANDREL_EXCEPTION(EOutOfResources, EOutOfMemory);
ZANDREL_EXCEPTION(EInvalidOperation, Exception);
ZANDREL_EXCEPTION(EStreamError, Exception);
ZANDREL_EXCEPTION(EFOpenError, EStreamError);
ZANDREL_EXCEPTION(EFilerError, EStreamError);
ZANDREL_EXCEPTION(EReadError, EFilerError);
ZANDREL_EXCEPTION(EInvalidGraphic, Exception);
ZANDREL_EXCEPTION(ERegistryException, Exception);
ZANDREL_EXCEPTION(EResNotFound, Exception);

#undef ZANDREL_EXCEPTION

// A resource string with its one "%s" replaced by arg, which is not itself scanned for "%s". A
// string without "%s" comes back unchanged. arg is the program's text, WTF-8 (WideStrUtils.h): it
// goes in as ValidUTF8 gives it, so that a file name with an unpaired surrogate is shown as near as
// UTF-8 allows, with U+FFFD in the surrogate's place.
std::string Format(TResourceString resourceString, const std::string& arg);

// An allocation failure (std::bad_alloc) as the class library reports it: EOutOfMemory with the
// message SOutOfMemory, made without memory. Every allocation failure becomes this before it
// leaves the library for the program's handlers, which catch Exception, or reaches the error box.
inline EOutOfMemory OutOfMemory() noexcept { return EOutOfMemory(Consts::SOutOfMemory); }
[[noreturn]] inline void OutOfMemoryError() { throw OutOfMemory(); }

// A precondition of the class library's own code, which its callers keep: checked in every build,
// the program as shipped included, as PuTTY keeps its assertions. A broken one is a fault of the
// program, which nothing after it could make good: it stops the program at once and says where
// (BrokenContract), rather than letting it read out of bounds or report a fault it does not have.
// Each check is a comparison or two beside work that costs far more.
#define ZANDREL_ASSERT(Condition)                                                                  \
    (static_cast<bool>(Condition) ? void(0) : ::BrokenContract(#Condition, __FILE__, __LINE__))

// The end of a program whose contract broke: "Assertion failed: Condition, file File, line Line"
// on the standard error, and the program ends at once as its platform ends it
// (Platform::EndAtBrokenContract). Needs no memory.
[[noreturn]] void BrokenContract(const char* Condition, const char* File, int Line) noexcept;
