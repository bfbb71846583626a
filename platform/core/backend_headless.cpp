// Headless backend: no display and no input source of its own; tests post
// input through plat_input_* and read the screen back.
#include "core_int.h"

static bool hl_open()
{
    return true;
}
static void hl_close() {}
static void hl_present(const uint32_t *, int, int, const PlatCursor *, int, int) {}
static bool hl_poll(int)
{
    return false;
}
static bool hl_read_shown(uint32_t *, int, int)
{
    return false;
}
static void hl_clip_text_out(const char *) {}
static bool hl_clip_text_in(std::string *)
{
    return false;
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
