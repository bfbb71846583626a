// Fuzz target for the token reader and the small string helpers: any text is
// read to its end without overrunning a buffer or looping.
#include <cstddef>
#include <cstdint>
#include <string>

#include "simutil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    text = text.c_str(); // the helpers read NUL-terminated texts
    std::string copyOfText = text;
    char *s = copyOfText.data();
    int guard = 0;
    while (char *tok = gettok(&s)) {
        (void)scannum(tok);
        (void)cieq(tok, text.c_str());
        (void)substring(tok, text.c_str());
        txfree(tok);
        if (++guard > static_cast<int>(size) + 1)
            __builtin_trap(); // every token consumes at least one character
    }
    return 0;
}
