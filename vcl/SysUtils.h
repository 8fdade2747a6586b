// Exceptions: the base class and every kind the program and its class library raise.
// Portable: no <windows.h>. Messages are valid UTF-8, whatever text went into them (see Format).
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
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
#define ZANDREL_EXCEPTION(Name, Base)                         \
    class Name : public Base {                                \
    public:                                                   \
        explicit Name(std::string message)                    \
            : Base(std::move(message)) {}                     \
    }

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
std::string Format(const char* resourceString, const std::string& arg);
