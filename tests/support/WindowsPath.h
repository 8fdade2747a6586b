// A path with forward slashes, as CMake writes the build's paths, in the Windows form: every '/'
// a '\'. For the UTF-16 paths of the W functions and the 8-bit ones of the A functions alike.
#pragma once

#include <algorithm>
#include <string>

template <class Char>
std::basic_string<Char> WindowsPath(std::basic_string<Char> path)
{
    std::replace(path.begin(), path.end(), Char('/'), Char('\\'));
    return path;
}
