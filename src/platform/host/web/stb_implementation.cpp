// The desktop links Debian's compiled stb library; the browser build compiles the two parts the
// game uses from the headers.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_truetype.h>
