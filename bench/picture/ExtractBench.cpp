// picture_extract_bench JPEG BMP: the whole file as a show file with its
// picture at offset 0, extracted to BMP. Exit status 0 when written.
#include <cstdio>

#include "saver/picture/ExtractPicture.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: picture_extract_bench JPEG BMP\n");
        return 2;
    }
    return ExtractPicture(argv[1], argv[2], 0) == 1 ? 0 : 1;
}
