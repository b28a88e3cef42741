#include "program/tags_command.h"

#include "console/glyph_encoding.h"
#include "program/standard_output.h"
#include "state/tag_file_rules.h"
#include "state/tagged_lines.h"

namespace kelpin {

namespace {

void writeLinesOf(const AppendPlace& place, const GlyphEncoding& glyphs, StandardOutput& output) {
    TaggedLines lines(place.name);
    bool inLineDrawing = false;
    while (!lines.atEnd()) {
        for (;;) {
            const LinePiece piece = lines.readPiece();
            for (const char byte : piece.text)
                glyphs.append(output.pending(), static_cast<unsigned char>(byte), inLineDrawing);
            output.writeWhenFull();
            if (piece.endsLine) break;
        }
        output.add("\n");
    }
}

}  // namespace

int writeTaggedLines(const std::string& listName) {
    // For a pipe: no terminal's line-drawing set, only the locale's characters.
    const GlyphEncoding glyphs = GlyphEncoding::forLocale({});
    StandardOutput output;
    // Tags in two places: each file after the line that names its place, as
    // the screens show them.
    const std::vector<AppendPlace> places = tagPlacesOf(listName);
    for (const AppendPlace& place : places) {
        if (places.size() > 1) output.add(tagPlaceLine(place) + "\n");
        writeLinesOf(place, glyphs, output);
    }
    output.flush();
    return 0;
}

}  // namespace kelpin
