// Writes the layout fuzzer's seed corpus: the program's own layout, and each layout of the tests'
// tables of layouts that the reader refuses.
#include "BadLayouts.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool Write(const std::string& Path, const std::string& Text)
{
    std::ofstream out(Path, std::ios::binary);
    out << Text;
    out.close();
    if (!out)
        std::perror(Path.c_str());
    return bool(out);
}

template <std::size_t N>
bool WriteAll(const std::string& Dir, const layouts::TBadLayout (&Table)[N])
{
    for (const layouts::TBadLayout& layout : Table)
        if (!Write(Dir + "/" + layout.Name + ".dfm", layouts::Text(layout)))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_layout_seeds DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::ifstream program(ZANDREL_PROGRAM_LAYOUT, std::ios::binary);
    std::ostringstream text;
    text << program.rdbuf();
    if (!program) {
        std::perror(ZANDREL_PROGRAM_LAYOUT);
        return 1;
    }
    const bool written = Write(dir + "/Unit1.dfm", text.str()) &&
                         WriteAll(dir, layouts::BadTexts) && WriteAll(dir, layouts::BadReadings);
    return written ? 0 : 1;
}
