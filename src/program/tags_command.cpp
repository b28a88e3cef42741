#include "program/tags_command.h"

#include "console/glyph_encoding.h"
#include "program/standard_output.h"
#include "state/tag_file_rules.h"
#include "state/tagged_lines.h"

namespace kelpin {

int writeTaggedLines(const std::string& listName) {
    TaggedLines lines(tagPlaceFor(listName).name);
    // For a pipe: no terminal's line-drawing set, only the locale's characters.
    const GlyphEncoding glyphs = GlyphEncoding::forLocale({});
    bool inLineDrawing = false;
    StandardOutput output;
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
    output.flush();
    return 0;
}

}  // namespace kelpin
