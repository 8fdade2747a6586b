// What reading a picture gave: a picture, or which of the class library's exceptions, its message
// checked on the way against the one message that the class carries when it comes from a reader.
#pragma once

#include "Consts.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <string>

enum class Outcome {
    Decodes,
    OpenError,
    ReadError,
    StreamError,
    InvalidGraphic,
    OutOfResources,
    OtherException
};

inline const char* NameOf(Outcome o)
{
    switch (o) {
    case Outcome::Decodes: return "decodes";
    case Outcome::OpenError: return "EFOpenError";
    case Outcome::ReadError: return "EReadError";
    case Outcome::StreamError: return "EStreamError";
    case Outcome::InvalidGraphic: return "EInvalidGraphic";
    case Outcome::OutOfResources: return "EOutOfResources";
    default: return "another exception";
    }
}

// Runs read(), which reads the file at path when it reads a file: the message of EFOpenError
// names it.
template <class Read>
Outcome OutcomeOf(Read read, const std::string& path = {})
{
    try {
        read();
        return Outcome::Decodes;
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), Format(Consts::SFOpenError, path));
        return Outcome::OpenError;
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), Consts::SReadError.Text);
        return Outcome::ReadError;
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), Consts::SMemoryStreamError.Text);
        return Outcome::StreamError;
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), Consts::SInvalidBitmap.Text);
        return Outcome::InvalidGraphic;
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), Consts::SOutOfResources.Text);
        return Outcome::OutOfResources;
    } catch (const Exception& e) {
        ADD_FAILURE() << "raised " << e.Message();
        return Outcome::OtherException;
    }
}
