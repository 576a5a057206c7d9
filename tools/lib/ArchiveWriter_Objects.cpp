// Object definitions: OBJT.
#include <functional>

#include "ArchiveWriter.h"

namespace vntools {

int ArchiveWriter::AddObject(const ObjectDef& d) {
    const ArchiveOptions o = m_options;
    return AddEntry("OBJT", [d, o](ChunkBuilder& b) {
        // An empty name is written as a zero word instead of a string reference.
        if (d.name.empty())
            b.U32(0);
        else
            b.StringRef(d.name);
        b.U32(d.sprite);
        b.U32(d.visible);
        b.U32(d.solid);
        b.I32(d.depth);
        b.U32(d.persistent);
        b.I32(d.parent);
        b.I32(d.mask);
        // The physics block is written from format version 6 on.
        if (o.formatVersion >= 6) {
            b.U32(d.usesPhysics);
            b.U32(d.sensor);
            b.I32(d.shapeKind);
            b.F32(d.density);
            b.F32(d.restitution);
            b.I32(d.collisionGroup);
            b.F32(d.linearDamping);
            b.F32(d.angularDamping);
            b.I32(int32_t(d.points.size()));
            // From version 9 on, friction, awake and kinematic go between the point count and the
            // points.
            if (o.formatVersion >= 9) {
                b.F32(d.friction);
                b.U32(d.awake);
                b.U32(d.kinematic);
            }
            for (const auto& [px, py] : d.points) {
                b.F32(px);
                b.F32(py);
            }
        }
        // Events are grouped into one list per type, from 0 to eventTypeCount-1. Within a type
        // they keep their order in d.events, and an event whose type is outside that range is not
        // written.
        std::vector<std::function<void(ChunkBuilder&)>> types;
        for (uint32_t type = 0; type < d.eventTypeCount; ++type) {
            std::vector<std::function<void(ChunkBuilder&)>> events;
            for (const ObjectEventDef& e : d.events) {
                if (e.type != int(type)) continue;
                events.push_back([e](ChunkBuilder& eb) {
                    // Each event is a subtype plus a list of actions. Each action is eight zero
                    // words followed by its code index, at byte 32.
                    eb.U32(e.subtype);
                    std::vector<std::function<void(ChunkBuilder&)>> actions;
                    for (int32_t code : e.codeIndices)
                        actions.push_back([code](ChunkBuilder& ab) {
                            for (int i = 0; i < 8; ++i) ab.U32(0);
                            ab.I32(code);
                        });
                    eb.List(actions);
                });
            }
            types.push_back([events](ChunkBuilder& tb) { tb.List(events); });
        }
        b.List(types);
    });
}

}  // namespace vntools
