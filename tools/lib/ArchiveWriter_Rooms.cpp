// ROOM: room entries with their backgrounds, views, placed instances, legacy
// tiles and layer records. Every list and record lies inside the chunk, after
// the fixed part of its entry.
#include "ArchiveWriter.h"

namespace vntools {

namespace {
using Writer = std::function<void(ChunkBuilder&)>;

// Twelve 4-byte fields, 48 bytes per tile. Both legacy room tiles and type-3 layers use this
// record.
void TileRecord(ChunkBuilder& b, const RoomTileDef& t) {
    b.I32(t.x);
    b.I32(t.y);
    b.I32(t.background);
    b.I32(t.sourceLeft);
    b.I32(t.sourceTop);
    b.I32(t.width);
    b.I32(t.height);
    b.I32(t.depth);
    b.I32(t.id);
    b.F32(t.xscale);
    b.F32(t.yscale);
    b.U32(t.colour);
}

std::vector<Writer> TileWriters(const std::vector<RoomTileDef>& tiles) {
    std::vector<Writer> out;
    // Each tile is copied into its own writer, so the list does not depend on the source vector
    // staying alive.
    for (const RoomTileDef& t : tiles) out.push_back([t](ChunkBuilder& b) { TileRecord(b, t); });
    return out;
}

// A list placed after the fixed part, its reference written at field.
void ListAt(ChunkBuilder& b, size_t field, const std::vector<Writer>& entries) {
    // Aligning before reading Size makes the reference name the list's padded start. field must be
    // a placeholder already written in this builder.
    b.Align(4);
    b.LocalRefAt(field, b.Size());
    b.List(entries);
}

// The common fields come first, then type-specific data. Type 1 adds background fields; 2 adds a
// count and instance ids; 3 adds two list references; 4 adds a tileset, size and cells. Any other
// type has only the common fields.
void LayerRecord(ChunkBuilder& b, const RoomLayerDef& l) {
    if (l.name.empty()) b.U32(0);
    else b.StringRef(l.name);
    b.I32(l.id);
    b.I32(l.type);
    b.I32(l.depth);
    b.F32(l.x);
    b.F32(l.y);
    b.F32(l.hspeed);
    b.F32(l.vspeed);
    b.I32(l.visible);
    switch (l.type) {
        case 1:
            b.I32(l.bgVisible);
            b.I32(l.bgForeground);
            b.I32(l.bgSprite);
            b.I32(l.bgHtiled);
            b.I32(l.bgVtiled);
            b.I32(l.bgStretch);
            b.U32(l.bgColour);
            b.F32(l.bgImageIndex);
            b.F32(l.bgImageSpeed);
            b.I32(l.bgSpeedType);
            break;
        case 2:
            b.U32(uint32_t(l.instances.size()));
            for (int32_t id : l.instances) b.I32(id);
            break;
        case 3: {
            // Both reference words are written before either list, so the lists follow the fixed
            // part. A list that is not enabled leaves its word at 0.
            const size_t tilesField = b.Size();
            b.U32(0);
            const size_t spritesField = b.Size();
            b.U32(0);
            if (l.writeTiles) ListAt(b, tilesField, TileWriters(l.tiles));
            if (l.writeSprites) {
                std::vector<Writer> sprites;
                for (const RoomSpriteAssetDef& s : l.sprites)
                    sprites.push_back([s](ChunkBuilder& sb) {
                        if (s.name.empty()) sb.U32(0);
                        else sb.StringRef(s.name);
                        sb.I32(s.sprite);
                        sb.I32(s.x);
                        sb.I32(s.y);
                        sb.F32(s.xscale);
                        sb.F32(s.yscale);
                        sb.U32(s.colour);
                        sb.F32(s.imageSpeed);
                        sb.I32(s.speedType);
                        sb.F32(s.imageIndex);
                        sb.F32(s.rotation);
                    });
                ListAt(b, spritesField, sprites);
            }
            break;
        }
        case 4:
            b.I32(l.tileset);
            b.I32(l.width);
            b.I32(l.height);
            // The cells are written with no count word before them.
            for (uint32_t c : l.cells) b.U32(c);
            break;
        default: break;
    }
}
}  // namespace

int ArchiveWriter::AddRoom(const RoomDef& r) {
    // The fixed part is written first with zero placeholders for each list. Then the background,
    // view, instance and tile lists, and the layers if any, are appended in that order, each
    // patched into its field by ListAt.
    return AddEntry("ROOM", [r](ChunkBuilder& b) {
        b.StringRef(r.name);
        if (r.caption) b.StringRef(*r.caption);
        else b.U32(0);
        b.I32(r.width);
        b.I32(r.height);
        b.I32(r.speed);
        b.I32(r.persistent);
        b.U32(r.colour);
        b.I32(r.showColour);
        b.I32(r.creationCode);
        // Bit 0x20000 is ORed in when hasLayers is set. It is never cleared, so flags that already
        // carry it keep it.
        b.U32(r.flags | (r.hasLayers ? 0x20000u : 0u));
        const size_t backgroundsField = b.Size();
        b.U32(0);
        const size_t viewsField = b.Size();
        b.U32(0);
        const size_t instancesField = b.Size();
        b.U32(0);
        const size_t tilesField = b.Size();
        b.U32(0);
        b.I32(r.physics);
        for (int i = 0; i < 4; ++i) b.I32(0);  // world rectangle
        b.F32(r.gravityX);
        b.F32(r.gravityY);
        b.F32(r.pixelsToMetres);
        const size_t layersField = b.Size();
        b.U32(0);

        std::vector<Writer> backgrounds;
        for (const RoomBackgroundDef& g : r.backgrounds)
            backgrounds.push_back([g](ChunkBuilder& gb) {
                gb.I32(g.visible);
                gb.I32(g.foreground);
                gb.I32(g.index);
                gb.I32(g.x);
                gb.I32(g.y);
                gb.I32(g.htiled);
                gb.I32(g.vtiled);
                gb.I32(g.hspeed);
                gb.I32(g.vspeed);
                gb.I32(g.stretch);
            });
        ListAt(b, backgroundsField, backgrounds);

        std::vector<Writer> views;
        for (const RoomViewDef& v : r.views)
            views.push_back([v](ChunkBuilder& vb) {
                vb.I32(v.enabled);
                vb.I32(v.x);
                vb.I32(v.y);
                vb.I32(v.width);
                vb.I32(v.height);
                vb.I32(v.portX);
                vb.I32(v.portY);
                vb.I32(v.portWidth);
                vb.I32(v.portHeight);
                vb.I32(v.borderH);
                vb.I32(v.borderV);
                vb.I32(v.speedH);
                vb.I32(v.speedV);
                vb.I32(v.follow);
            });
        ListAt(b, viewsField, views);

        std::vector<Writer> instances;
        for (const RoomInstanceDef& i : r.instances)
            instances.push_back([i](ChunkBuilder& ib) {
                ib.I32(i.x);
                ib.I32(i.y);
                ib.I32(i.objectIndex);
                ib.I32(i.id);
                ib.I32(i.creationCode);
                ib.F32(i.xscale);
                ib.F32(i.yscale);
                ib.F32(i.imageSpeed);
                ib.I32(i.imageIndex);
                ib.U32(i.colour);
                ib.F32(i.rotation);
                ib.I32(i.preCreationCode);
            });
        ListAt(b, instancesField, instances);
        // The legacy tile list is placed even when r.tiles is empty, unlike the layer list, which
        // depends on hasLayers.
        ListAt(b, tilesField, TileWriters(r.tiles));

        // Without layers, the layers field keeps its zero placeholder.
        if (r.hasLayers) {
            std::vector<Writer> layers;
            for (const RoomLayerDef& l : r.layers) layers.push_back([l](ChunkBuilder& lb) { LayerRecord(lb, l); });
            ListAt(b, layersField, layers);
        }
    });
}

}  // namespace vntools
