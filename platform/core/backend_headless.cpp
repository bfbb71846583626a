// Headless backend: no display and no input source of its own; tests post
// input through plat_input_* and read the screen back.
#include "core_int.h"
#include "plat_objects.h"

// The desktop's clipboard text, as the host holds it (UTF-8); empty when it
// holds none. It lives while the backend runs.
static std::string hl_clip_text;

static bool hl_open()
{
    hl_clip_text.clear();
    return true;
}
static void hl_close()
{
    hl_clip_text.clear();
}
static void hl_present(const uint32_t *, int, int, const PlatCursor *, int, int) {}
static bool hl_poll(int)
{
    return false;
}
static bool hl_read_shown(uint32_t *, int, int)
{
    return false;
}
static void hl_clip_text_out(const char *text)
{
    hl_clip_text = text;
}
static bool hl_clip_text_in(std::string *text)
{
    *text = hl_clip_text;
    return !text->empty();
}
static bool hl_clip_image_out(const uint32_t *, int, int)
{
    return false;
}
static void hl_warp(int, int) {}
static void hl_beep() {}

const PlatBackend plat_headless_backend = {
    4,       "headless",    hl_open,          hl_close,        hl_present,
    hl_poll, hl_read_shown, hl_clip_text_out, hl_clip_text_in, hl_clip_image_out,
    hl_warp, hl_beep};

std::string plat_headless_clip_text()
{
    return hl_clip_text;
}

void plat_set_headless_clip_text(const char *utf8)
{
    hl_clip_text = utf8 ? utf8 : "";
}
