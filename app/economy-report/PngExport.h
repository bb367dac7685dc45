#pragma once
// Rasterises an SVG text into a PNG file with librsvg and cairo.

#include <string>

namespace idlerig {

// Writes the picture at its own size; false with `error` set when it cannot.
bool WriteSvgAsPng(const std::string& svg, const std::string& path, std::string& error);

} // namespace idlerig
