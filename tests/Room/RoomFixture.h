// Fixture archives of rooms built with the archive writer and loaded into the
// room store. The store is freed before the archive bytes go.
#pragma once
#include <memory>

#include "ArchiveFixture.h"
#include "ArchiveWriter.h"
#include "Code/Code_Main.h"
#include "Graphics/Graphics_Camera.h"
#include "Room/Room_Class.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"

struct RoomArchive {
    vntools::ArchiveWriter writer;
    std::unique_ptr<FixtureArchive> archive;

    explicit RoomArchive(vntools::ArchiveOptions options = {}) : writer(options) {}
    ~RoomArchive() {
        Room_FreeAll();
        g_CameraManager.Reset();
        Code_FreeTable();
    }
    void Build() { archive = std::make_unique<FixtureArchive>(writer); }
    bool Load() {
        if (!archive) Build();
        Room_Init();
        return Room_Load(archive->Chunk("ROOM"));
    }
    uint32_t Entry(int index) const { return writer.EntryOffset("ROOM", index); }
    uint32_t Get32(uint32_t offset) const { return archive->Get32(offset); }
    void Put32(uint32_t offset, uint32_t value) { archive->Put32(offset, value); }
};

inline vntools::RoomDef NamedRoom(const char* name) {
    vntools::RoomDef r;
    r.name = name;
    return r;
}

// A layer from its elements, front to back.
inline std::vector<SLayerElement*> Elements(const CLayer* layer) {
    std::vector<SLayerElement*> out;
    for (SLayerElement* e = layer->m_elements.first; e; e = e->next) out.push_back(e);
    return out;
}

inline std::vector<CLayer*> Layers(const CRoom* room) {
    std::vector<CLayer*> out;
    for (CLayer* l = room->m_pFirstLayer; l; l = l->m_pNext) out.push_back(l);
    return out;
}
