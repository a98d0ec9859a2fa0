#pragma once

#include <QByteArray>

#include <optional>

// A user's SVG made self-contained: every reference that could make the renderer
// read something else is dropped before it renders.
namespace SvgDocument {

// The document without its DOCTYPE (and so without entities), processing
// instructions, xml:base and any link or url() that is not an in-document
// fragment or a data: URI of raster bytes. None when the bytes are not
// well-formed XML (a compressed file included).
std::optional<QByteArray> selfContained(const QByteArray &svg);

} // namespace SvgDocument
