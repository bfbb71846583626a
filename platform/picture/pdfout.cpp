// PDF output of printed pages: each page's pixels, rendered at the printer's
// resolution, become one PDF page of the paper's size through cairo.
#include "picture_int.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cstdio>

struct PdfDoc {
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    double widthPt = 0, heightPt = 0;
    int pages = 0;
    std::string path;
};

PdfDoc *pdf_Open(const char *path, double widthPt, double heightPt)
{
    if (!path || !*path || widthPt <= 0 || heightPt <= 0) return nullptr;
    cairo_surface_t *s = cairo_pdf_surface_create(path, widthPt, heightPt);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    PdfDoc *d = new PdfDoc;
    d->surface = s;
    d->cr = cairo_create(s);
    d->widthPt = widthPt;
    d->heightPt = heightPt;
    d->path = path;
    return d;
}

bool pdf_Page(PdfDoc *d, const uint32_t *px, int w, int h)
{
    if (!d || !px || w <= 0 || h <= 0) return false;
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
    cairo_surface_t *img = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return false;
    }
    cairo_surface_flush(img);
    unsigned char *dst = cairo_image_surface_get_data(img);
    for (int y = 0; y < h; y++) {
        uint32_t *row = (uint32_t *)(dst + size_t(y) * stride);
        for (int x = 0; x < w; x++)
            row[x] = px[size_t(y) * w + x] & 0xFFFFFF;
    }
    cairo_surface_mark_dirty(img);
    cairo_save(d->cr);
    cairo_scale(d->cr, d->widthPt / w, d->heightPt / h);
    cairo_set_source_surface(d->cr, img, 0, 0);
    // Keep printed pixels sharp: no smoothing between neighbours.
    cairo_pattern_set_filter(cairo_get_source(d->cr), CAIRO_FILTER_NEAREST);
    cairo_paint(d->cr);
    cairo_restore(d->cr);
    cairo_show_page(d->cr);
    cairo_surface_destroy(img);
    d->pages++;
    return cairo_status(d->cr) == CAIRO_STATUS_SUCCESS;
}

bool pdf_Close(PdfDoc *d, bool keep)
{
    if (!d) return false;
    cairo_destroy(d->cr);
    cairo_surface_finish(d->surface);
    bool ok = cairo_surface_status(d->surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(d->surface);
    if (!keep || !ok) std::remove(d->path.c_str());
    delete d;
    return ok && keep;
}

int pdf_PageCount(const PdfDoc *d)
{
    return d ? d->pages : 0;
}
