// Helper program for the program-start tests: writes its arguments and the
// show command it was given to a file, then ends with the code it is told.
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    // argv[1]: output file, argv[2]: exit code, the rest: echoed arguments
    if (argc < 3) return 99;
    FILE *f = std::fopen(argv[1], "wb");
    if (!f) return 98;
    const char *show = std::getenv("PLATFORM_SHOWCMD");
    std::fprintf(f, "show=%s\n", show ? show : "");
    for (int i = 3; i < argc; i++)
        std::fprintf(f, "[%s]\n", argv[i]);
    std::fclose(f);
    return std::atoi(argv[2]);
}
