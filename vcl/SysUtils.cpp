// Exceptions' messages: a resource string with its argument put in.
#include "SysUtils.h"

#include "WideStrUtils.h"

std::string Format(TResourceString resourceString, const std::string& arg)
{
    std::string text(resourceString.Text);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, ValidUTF8(arg));
    return text;
}
