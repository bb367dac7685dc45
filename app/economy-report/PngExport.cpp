/*
 * Parses the SVG text, draws it onto an in-memory cairo image and saves that as a PNG. Each stage
 * runs only if the one before succeeded, and the cairo and librsvg objects are released by hand on
 * the way out, so a new early return has to release what exists by then.
 */
#include "PngExport.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>

namespace idlerig {

bool WriteSvgAsPng(const std::string& svg, const std::string& path, std::string& error) {
    GError* gerror = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
    if (!handle) {
        // The message is copied into the string before the GError that owns it is freed.
        error = gerror ? gerror->message : "cannot read the picture";
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    gdouble width = 0, height = 0;
    // A picture without a size in pixels is drawn at 1000 by 600.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height)) {
        width = 1000;
        height = 600;
    }
    // Rounded up, so a fractional size does not lose its last row or column.
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, width, height};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &gerror);
    if (!ok) {
        error = gerror ? gerror->message : "cannot draw the picture";
        if (gerror)
            g_error_free(gerror);
    }
    cairo_destroy(cr);
    // After a failed drawing no file is written, and the drawing's error message stays in place.
    if (ok && cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
        error = "cannot write " + path;
        ok = false;
    }
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

} // namespace idlerig
