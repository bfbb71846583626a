// The desktop's clipboard, reached only when the real-window backend runs:
// text goes out to it and comes in from it; headless runs never touch it.
#include "clip_int.h"

#include <SDL.h>

static bool desktopUp()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

void clip_DesktopTextOut(const char *text)
{
    if (desktopUp() && text)
        SDL_SetClipboardText(text);
}

bool clip_DesktopTextIn(std::string *text)
{
    if (!desktopUp() || !SDL_HasClipboardText())
        return false;
    char *t = SDL_GetClipboardText();
    if (!t)
        return false;
    *text = t;
    SDL_free(t);
    return !text->empty();
}
