// PDF output of printed pages: each page's pixels, rendered at the printer's
// resolution, become one PDF page of the paper's size through cairo.
#include "picture_int.h"

#include <cairo-pdf.h>
#include <cairo.h>

struct PdfDoc {
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    double widthPt = 0, heightPt = 0;
    int pages = 0;
    SfileSave save; // the file is saved whole, as every other
};

namespace {

cairo_status_t writeOut(void *closure, const unsigned char *data, unsigned int length)
{
    auto *d = (PdfDoc *)closure;
    return sfile_Write(&d->save, data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

PdfDoc *pdf_Open(const char *path, double widthPt, double heightPt, SfileResult *result,
                 int *reason)
{
    *result = SF_FAILED;
    if (reason) *reason = 0;
    if (!path || !*path || widthPt <= 0 || heightPt <= 0) return nullptr;
    PdfDoc *d = new PdfDoc;
    // The file is checked and its temporary file made before anything is
    // written: a pipe or a folder at the name is refused, never waited on.
    if ((*result = sfile_Begin(path, &d->save))) {
        if (reason) *reason = d->save.reason;
        delete d;
        return nullptr;
    }
    d->surface = cairo_pdf_surface_create_for_stream(writeOut, d, widthPt, heightPt);
    if (cairo_surface_status(d->surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(d->surface);
        sfile_End(&d->save, false);
        delete d;
        *result = SF_FAILED;
        return nullptr;
    }
    d->cr = cairo_create(d->surface);
    d->widthPt = widthPt;
    d->heightPt = heightPt;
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

SfileResult pdf_Close(PdfDoc *d, bool keep, int *reason)
{
    if (!d) return SF_FAILED;
    cairo_destroy(d->cr);
    cairo_surface_finish(d->surface);
    bool drawn = cairo_surface_status(d->surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(d->surface);
    // A write that failed is the save's own failure (a full disk); a
    // drawing failure otherwise.
    SfileResult result = sfile_End(&d->save, keep && drawn); // SF_OK only kept and drawn
    if (reason) *reason = d->save.reason;
    delete d;
    return keep ? result : SF_FAILED;
}

SfileResult pdf_Failure(const PdfDoc *d, int *reason)
{
    *reason = d ? d->save.reason : 0;
    return d ? d->save.result : SF_FAILED;
}

int pdf_PageCount(const PdfDoc *d)
{
    return d ? d->pages : 0;
}
