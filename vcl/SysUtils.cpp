// Exceptions' messages: a resource string with its argument put in; the end of a broken contract.
#include "SysUtils.h"

#include "Platform.h"
#include "WideStrUtils.h"

#include <cstdio>

std::string Format(TResourceString resourceString, const std::string& arg)
{
    std::string text(resourceString.Text);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, ValidUTF8(arg));
    return text;
}

void BrokenContract(const char* Condition, const char* File, int Line) noexcept
{
    // Made in place: the contract may have broken anywhere, the memory running out included.
    static char report[1024];
    std::snprintf(report, sizeof report, "Assertion failed: %s, file %s, line %d", Condition, File,
                  Line);
    std::fprintf(stderr, "%s\n", report);
    std::fflush(stderr);
    Platform::EndAtBrokenContract(report);
}
