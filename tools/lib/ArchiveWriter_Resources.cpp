// Resource chunks: SPRT, BGND, FONT, PATH.
#include <cstring>

#include "ArchiveWriter.h"

namespace vntools {

int ArchiveWriter::AddSprite(const SpriteDef& s) {
    const ArchiveOptions o = m_options;
    return AddEntry("SPRT", [s, o](ChunkBuilder& b) {
        b.StringRef(s.name);
        b.I32(s.width);
        b.I32(s.height);
        b.I32(s.bboxLeft);
        b.I32(s.bboxRight);
        b.I32(s.bboxBottom);
        b.I32(s.bboxTop);
        b.I32(s.transparent);
        b.I32(s.smooth);
        b.I32(s.preload);
        b.I32(s.bboxMode);
        b.I32(s.collisionKind);
        b.I32(s.xOrigin);
        b.I32(s.yOrigin);
        // kind stays 0 for non-extended sprites, so they always take the frame-list path below.
        int kind = 0;
        if (s.extended) {
            // -1 sits where the non-extended form puts its frame count, and marks the extended
            // header.
            b.I32(-1);
            b.I32(s.layoutVersion);
            b.I32(s.kind);
            kind = s.kind;
            if (o.generation2) {
                b.F32(s.speed);
                b.I32(s.speedType);
            }
        } else {
            // countInPayload writes 0 here, and the real count goes into the payload below on
            // generation2.
            b.I32(s.countInPayload ? 0 : int32_t(s.frames.size()));
        }
        // Kind 1 writes a vector version, then frame references only when that version is above 7,
        // then the raw payload. No masks are written.
        if (kind == 1) {
            b.U32(s.vectorVersion);
            if (s.vectorVersion > 7) {
                b.U32(uint32_t(s.frames.size()));
                for (int f : s.frames) b.TexturePageRef(f);
            }
            b.Raw(s.payload.data(), s.payload.size());
            return;
        }
        // Any other nonzero kind writes only the raw payload.
        if (kind != 0) {
            b.Raw(s.payload.data(), s.payload.size());
            return;
        }
        // The frame count leads the payload when the header word left it open.
        if (o.generation2 && (s.extended || s.countInPayload || s.frames.empty())) b.U32(uint32_t(s.frames.size()));
        for (int f : s.frames) b.TexturePageRef(f);
        b.U32(uint32_t(s.masks.size()));
        for (const auto& m : s.masks) {
            // Each mask is packed by PackMask using the sprite's width and height.
            std::vector<uint8_t> packed = PackMask(m, s.width, s.height);
            b.Raw(packed.data(), packed.size());
        }
    });
}

int ArchiveWriter::AddBackground(const BackgroundDef& g) {
    const ArchiveOptions o = m_options;
    return AddEntry("BGND", [g, o](ChunkBuilder& b) {
        b.StringRef(g.name);
        b.U32(g.transparent);
        b.U32(g.smooth);
        b.U32(g.preload);
        b.TexturePageRef(g.texturePage);
        // With no tile set, generation2 writes a single zero version word, and older archives end
        // the entry after the texture page.
        if (!g.tiles) {
            if (o.generation2) b.U32(0);  // tile data version: no tile set
            return;
        }
        const TileSetDef& t = *g.tiles;
        b.U32(t.version);
        b.I32(t.tileWidth);
        b.I32(t.tileHeight);
        b.I32(t.borderX);
        b.I32(t.borderY);
        b.I32(t.columns);
        b.I32(t.framesPerTile);
        b.I32(t.tileCount);
        // A zero word sits between the tile count and the 64-bit frame time.
        b.U32(0);
        b.I64(t.frameTime);
        // The tile ids follow with no count word before them.
        for (uint32_t id : t.tileIds) b.U32(id);
    });
}

int ArchiveWriter::AddFont(const FontDef& f) {
    const ArchiveOptions o = m_options;
    return AddEntry("FONT", [f, o](ChunkBuilder& b) {
        b.StringRef(f.name);
        if (f.fontName.empty()) b.U32(0);
        else b.StringRef(f.fontName);
        // The negated float's bit pattern is stored with the top bit set: for 12.5 the word holds
        // the bits of -12.5, whose sign bit is already set.
        if (o.formatVersion > 16 && f.sizeAsFloat) {
            float negated = -f.size;
            uint32_t bits;
            memcpy(&bits, &negated, 4);
            b.U32(bits | 0x80000000u);
        } else {
            // The integer form truncates any fraction of size.
            b.I32(int32_t(f.size));
        }
        b.U32(f.bold);
        b.U32(f.italic);
        // A negative antialias is stored as 0, and any other value as value+1 in 8 bits, so 0
        // becomes 1 and 2 becomes 3. With first 32, charset 1 and aa 2, the word is 0x02010020.
        const uint32_t aa = f.antialias < 0 ? 0u : uint32_t(f.antialias + 1) & 0xFF;
        b.U32(uint32_t(f.first) | uint32_t(f.charset) << 16 | aa << 24);
        b.U32(f.last);
        b.TexturePageRef(f.texturePage);
        b.F32(f.xScale);
        b.F32(f.yScale);
        if (o.formatVersion > 16) b.I32(f.yOffset);
        std::vector<std::function<void(ChunkBuilder&)>> glyphs;
        for (const GlyphDef& g : f.glyphs)
            glyphs.push_back([g](ChunkBuilder& gb) {
                gb.U16(g.character);
                gb.I16(g.x);
                gb.I16(g.y);
                gb.I16(g.width);
                gb.I16(g.height);
                gb.I16(g.shift);
                gb.I16(g.offset);
                // Each glyph gives its kerning pair count as a 16-bit value, then the (other,
                // amount) pairs.
                gb.I16(int16_t(g.kerning.size()));
                for (auto [other, amount] : g.kerning) {
                    gb.I16(other);
                    gb.I16(amount);
                }
            });
        b.List(glyphs);
    });
}

int ArchiveWriter::AddPath(const PathDef& p) {
    return AddEntry("PATH", [p](ChunkBuilder& b) {
        b.StringRef(p.name);
        b.U32(p.kind);
        b.U32(p.closed);
        b.U32(p.precision);
        // After the count, each point takes 12 bytes: x, y and speed.
        b.U32(uint32_t(p.points.size()));
        for (const PathPointDef& pt : p.points) {
            b.F32(pt.x);
            b.F32(pt.y);
            b.F32(pt.speed);
        }
    });
}

}  // namespace vntools
