// Holds a work area as a running instance of the program does: makes it in the base folder
// given, prints its path on a line, then keeps it until standard input ends. Killed, it leaves
// the area behind as a crashed instance would.
//   workareaholder BASE
// It links the conversion core alone, which is how the build shows that the core needs no more
// than Qt Core.
#include "convert/workfolder.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: workareaholder BASE\n");
        return 2;
    }
    const RunFolder area(QFile::decodeName(argv[1]));
    std::printf("%s\n", QFile::encodeName(area.path()).constData());
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
