// Pictures on the X desktop's clipboard for the window backend: the layer
// owns the CLIPBOARD selection and hands other programs PNG or BMP images.
#include "core_int.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace {
Display *xd = nullptr;
Window xw = 0;
Atom aClipboard, aTargets, aPng, aBmp;
std::vector<uint8_t> png, bmp; // the picture on offer; empty when none

bool open_x()
{
    if (xd) return true;
    xd = XOpenDisplay(nullptr);
    if (!xd) return false;
    xw = XCreateSimpleWindow(xd, DefaultRootWindow(xd), 0, 0, 1, 1, 0, 0, 0);
    aClipboard = XInternAtom(xd, "CLIPBOARD", False);
    aTargets = XInternAtom(xd, "TARGETS", False);
    aPng = XInternAtom(xd, "image/png", False);
    aBmp = XInternAtom(xd, "image/bmp", False);
    return true;
}

// Largest property one request can carry, with room for the request itself.
size_t max_property()
{
    long words = XExtendedMaxRequestSize(xd);
    if (words <= 0) words = XMaxRequestSize(xd);
    return (size_t)words * 4 - 64;
}

// Answers a request for the selection: the list of targets or an image;
// anything else, or an image too large for one request, is refused.
void answer(const XSelectionRequestEvent &r)
{
    XSelectionEvent ev{};
    ev.type = SelectionNotify;
    ev.display = r.display;
    ev.requestor = r.requestor;
    ev.selection = r.selection;
    ev.target = r.target;
    ev.time = r.time;
    ev.property = None;
    Atom prop = r.property != None ? r.property : r.target;
    const std::vector<uint8_t> *data = r.target == aPng ? &png : r.target == aBmp ? &bmp : nullptr;
    if (r.selection == aClipboard && r.target == aTargets && !png.empty()) {
        Atom list[3] = {aTargets, aPng, aBmp};
        XChangeProperty(xd, r.requestor, prop, XA_ATOM, 32, PropModeReplace, (unsigned char *)list,
                        3);
        ev.property = prop;
    } else if (r.selection == aClipboard && data && !data->empty() &&
               data->size() <= max_property()) {
        XChangeProperty(xd, r.requestor, prop, r.target, 8, PropModeReplace, data->data(),
                        (int)data->size());
        ev.property = prop;
    }
    XSendEvent(xd, r.requestor, False, NoEventMask, (XEvent *)&ev);
}
} // namespace

bool plat_x11_image_out(const uint32_t *px, int w, int h)
{
    if (!open_x() || !plat_png_encode(px, w, h, &png)) return false;
    plat_bmp_encode(px, w, h, &bmp);
    XSetSelectionOwner(xd, aClipboard, xw, CurrentTime);
    bool owned = XGetSelectionOwner(xd, aClipboard) == xw;
    if (!owned) png.clear(), bmp.clear();
    XFlush(xd);
    return owned;
}

void plat_x11_pump()
{
    while (xd && XPending(xd)) {
        XEvent e;
        XNextEvent(xd, &e);
        if (e.type == SelectionRequest) {
            answer(e.xselectionrequest);
        } else if (e.type == SelectionClear) {
            png.clear();
            bmp.clear();
        }
    }
    if (xd) XFlush(xd);
}

bool plat_x11_offering()
{
    return !png.empty();
}

void plat_x11_close()
{
    if (!xd) return;
    XDestroyWindow(xd, xw);
    XCloseDisplay(xd);
    xd = nullptr;
    png.clear();
    bmp.clear();
}
