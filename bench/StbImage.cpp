// stb_image's implementation, for the decoding benchmarks alone: only its BMP reader. Its memory
// comes from malloc, as our decoder's does (see Allocator.h).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#include "stb_image.h"
