// Loading a skeleton sprite's data, its page textures and the name lists.
#include "Animation/Animation_SpriteData.h"

#include <cstring>
#include <string>

#include "Animation/Animation_Kit.h"
#include "Animation/Animation_Scramble.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "IO/iPad/LoadSave.h"
#include "Platform/DebugConsole.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_DsList.h"
#include "Support/Support_DsMap.h"

// Counts failed loads; only the two memory loaders add to it.
SSkeletonErrorState Skeleton_ErrorState;
// Page images queued for _spAtlasPage_createTexture; the memory loaders fill it before parsing and
// set count back to 0 afterwards, so pages made at other times read files.
SSkeletonPageImages g_SkeletonPageImages;
// Lets _spAtlasPage_disposeTexture free textures only while Clear disposes the atlas.
bool g_SkeletonReleasePageTextures = false;

namespace {

// A file from the save area when it is there, else from the bundle; null in neither.
uint8_t* ReadSaveOrBundle(const char* path, size_t* size) {
    // A save-area file takes priority over a bundled one at the same path.
    if (LoadSave_SaveFileExists(path)) return LoadSave_ReadSaveFile(path, size);
    if (LoadSave_BundleFileExists(path)) return LoadSave_ReadBundleFile(path, size);
    return nullptr;
}

// Frees the read buffer with VN_Free when it leaves scope, on every return path.
struct SFileBlock {
    uint8_t* data = nullptr;
    size_t size = 0;
    ~SFileBlock() {
        if (data) VN_Free(data);
    }
};

}  // namespace

// ---- page hooks -------------------------------------------------------------------------------

void _spAtlasPage_createTexture(spAtlasPage* page, const char* path) {
    // Stays -1 when no image decodes.
    page->rendererObject = -1;
    SSkeletonPageImages& t = g_SkeletonPageImages;
    if (t.count > 0) {
        // The page size comes from the queued record, not from the decoded image.
        const SSkeletonPageImage& e = t.entries[size_t(t.cursor)];
        page->width = e.width;
        page->height = e.height;
        // Decoded now into a texture of its own: the image bytes need not
        // outlive the page.
        int w = 0, h = 0;
        if (uint32_t* pixels = LoadPNGToBitmap32(e.data, e.size, &w, &h, 0)) {
            page->rendererObject = GR_Texture_Create(w, h, pixels, size_t(w) * size_t(h) * 4);
            FreeLoadedPNG(pixels);
        }
        // Later pages reuse the last image.
        if (t.cursor < t.count - 1) ++t.cursor;
        return;
    }
    SFileBlock file;
    // With nothing queued the image is read from path, and the page size is taken from the decoded
    // image.
    file.data = ReadSaveOrBundle(path, &file.size);
    if (!file.data) return;
    int w = 0, h = 0;
    uint32_t* pixels = LoadPNGToBitmap32(file.data, file.size, &w, &h, 0);
    if (!pixels) return;
    page->width = w;
    page->height = h;
    page->rendererObject = GR_Texture_Create(w, h, pixels, size_t(w) * size_t(h) * 4);
    FreeLoadedPNG(pixels);
}

void _spAtlasPage_disposeTexture(spAtlasPage* page) {
    // A page without texture holds -1 (texture 0 is a texture like any other).
    if (page->rendererObject >= 0 && g_SkeletonReleasePageTextures) GR_Texture_Free(int(page->rendererObject));
}

// ---- loading ----------------------------------------------------------------------------------

CSkeletonSpriteData::~CSkeletonSpriteData() { Clear(); }

// Returns the object to its empty state; every loader calls it first so one object can be loaded
// again.
void CSkeletonSpriteData::Clear() {
    // Skeleton data goes before the json reader and the atlas it was read against.
    if (m_skeletonData) spSkeletonData_dispose(m_skeletonData);
    if (m_json) spSkeletonJson_dispose(m_json);
    if (m_clipper) spSkeletonClipping_dispose(m_clipper);
    // Only while this flag is set does disposing the atlas free page textures.
    g_SkeletonReleasePageTextures = true;
    spAtlas_dispose(m_atlas);
    g_SkeletonReleasePageTextures = false;
    m_skeletonData = nullptr;
    m_json = nullptr;
    m_clipper = nullptr;
    m_atlas = nullptr;
    m_error.clear();
}

bool CSkeletonSpriteData::ParseTexts(const uint8_t* json, uint32_t jsonLength, const uint8_t* atlas, uint32_t atlasLength,
                                     const char* directory) {
    // The atlas is parsed first because the json reader is created from it.
    m_atlas = spAtlas_create(reinterpret_cast<const char*>(atlas), int(atlasLength), directory, nullptr);
    if (!m_atlas) {
        m_error = std::string("atlas: ") + spAtlas_lastError();
        return false;
    }
    m_json = spSkeletonJson_create(m_atlas);
    m_skeletonData = spSkeletonJson_readSkeletonDataLength(m_json, reinterpret_cast<const char*>(json), jsonLength);
    // On failure m_error takes the reader's message; the atlas and reader stay set until the next
    // Clear.
    if (!m_skeletonData) m_error = m_json->error;
    return m_skeletonData != nullptr;
}

bool CSkeletonSpriteData::LoadFromMemory(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, uint32_t imageSize,
                                         uint32_t imageWidth, uint32_t imageHeight) {
    Clear();
    if (!data) return false;
    SSkeletonPageImages& t = g_SkeletonPageImages;
    // Layout: json text, then atlas text, then one page image of imageSize bytes, back to back.
    // Every page of the atlas gets this image and the given size.
    t.entries.assign(1, SSkeletonPageImage{data + size_t(jsonLength) + atlasLength, imageSize, int(imageWidth), int(imageHeight)});
    t.count = 1;
    t.cursor = 0;
    // The archive may be loaded again (every game restart) and may be
    // read-only: the texts are unscrambled into a copy of our own.
    std::vector<uint8_t> json(jsonLength), atlas(atlasLength);
    // The json starts at offset 0 and the atlas right after it; each is unscrambled with the key
    // restarting at the seed.
    Skeleton_UnscrambleText(data, json.data(), jsonLength);
    Skeleton_UnscrambleText(data + jsonLength, atlas.data(), atlasLength);
    const bool ok = ParseTexts(json.data(), jsonLength, atlas.data(), atlasLength, "");
    // The queue points into data, so it is emptied before returning; the textures are already
    // decoded by then.
    t.count = 0;
    if (!ok) ++Skeleton_ErrorState.count;
    return ok;
}

bool CSkeletonSpriteData::LoadFromMemoryMultiPage(const uint8_t* data, size_t available, uint32_t jsonLength, uint32_t atlasLength,
                                                  uint32_t imageCount) {
    Clear();
    // The sum is widened to 64 bits so that two large lengths cannot wrap round.
    if (!data || uint64_t(jsonLength) + atlasLength > available) {
        m_error = "block shorter than its texts";
        ++Skeleton_ErrorState.count;
        return false;
    }
    SSkeletonPageImages& t = g_SkeletonPageImages;
    t.entries.clear();
    // After the texts come imageCount records, each a 12-byte head (width, height, byte size, four
    // bytes each in host order) followed by that many image bytes.
    size_t at = size_t(jsonLength) + atlasLength;
    for (uint32_t i = 0; i < imageCount; ++i) {
        // at never exceeds available, so these subtractions cannot go below zero. With 100 bytes
        // of json, 50 of atlas, 1000 available and a first size of 500, the checks see 850 and 838
        // bytes, and at moves from 150 to 662.
        if (available - at < 12) {
            m_error = "page image records run past the block";
            ++Skeleton_ErrorState.count;
            return false;
        }
        uint32_t w, h, size;
        memcpy(&w, data + at, 4);
        memcpy(&h, data + at + 4, 4);
        memcpy(&size, data + at + 8, 4);
        if (available - at - 12 < size) {
            m_error = "page image records run past the block";
            ++Skeleton_ErrorState.count;
            return false;
        }
        t.entries.push_back({data + at + 12, size, int(w), int(h)});
        at += size_t(size) + 12;
    }
    // Pages beyond the last record reuse the last image.
    t.count = int(imageCount);
    t.cursor = 0;
    std::vector<uint8_t> json(jsonLength), atlas(atlasLength);
    Skeleton_UnscrambleText(data, json.data(), jsonLength);
    Skeleton_UnscrambleText(data + jsonLength, atlas.data(), atlasLength);
    const bool ok = ParseTexts(json.data(), jsonLength, atlas.data(), atlasLength, "");
    t.count = 0;
    if (!ok) ++Skeleton_ErrorState.count;
    return ok;
}

bool CSkeletonSpriteData::LoadFromPath(const char* path) {
    Clear();
    if (!path) return false;
    // "sprites/hero.json" gives directory "sprites/" and name "hero", so sprites/hero.atlas and
    // sprites/hero.json are read; a path with no slash uses an empty directory.
    const std::string p = path;
    const size_t slash = p.find_last_of("/\\");
    const std::string directory = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    // Empties the queue so that page textures come from files.
    g_SkeletonPageImages.count = 0;
    return LoadFromFiles(name.c_str(), directory.c_str());
}

bool CSkeletonSpriteData::LoadFromFiles(const char* name, const char* directory) {
    // Does not call Clear itself; LoadFromPath does before calling it. These texts are parsed as
    // read, without unscrambling, and failures here leave Skeleton_ErrorState unchanged.
    const std::string base = std::string(directory) + name;
    SFileBlock atlasFile, jsonFile;
    atlasFile.data = ReadSaveOrBundle((base + ".atlas").c_str(), &atlasFile.size);
    jsonFile.data = ReadSaveOrBundle((base + ".json").c_str(), &jsonFile.size);
    if (!atlasFile.data || !jsonFile.data) return false;
    // Sizes must fit the int that spAtlas_create takes.
    if (atlasFile.size > 0x7FFFFFFF || jsonFile.size > 0x7FFFFFFF) return false;
    m_atlas = spAtlas_create(reinterpret_cast<const char*>(atlasFile.data), int(atlasFile.size), directory, nullptr);
    if (!m_atlas) {
        m_error = std::string("atlas: ") + spAtlas_lastError();
        g_pDebugConsole->Output("Error: %s\n", m_error.c_str());
        return false;
    }
    if (m_atlas->regions)
        g_pDebugConsole->Output("First region name: %s, x: %d, y: %d\n", m_atlas->regions->name.c_str(), m_atlas->regions->x, m_atlas->regions->y);
    if (m_atlas->pages)
        g_pDebugConsole->Output("First page name: %s, size: %d, %d\n", m_atlas->pages->name.c_str(), m_atlas->pages->width, m_atlas->pages->height);
    m_json = spSkeletonJson_create(m_atlas);
    m_skeletonData = spSkeletonJson_readSkeletonDataLength(m_json, reinterpret_cast<const char*>(jsonFile.data), jsonFile.size);
    if (!m_skeletonData) {
        m_error = m_json->error;
        g_pDebugConsole->Output("Error: %s\n", m_error.c_str());
        return false;
    }
    if (m_skeletonData->defaultSkin) g_pDebugConsole->Output("Default skin name: %s\n", m_skeletonData->defaultSkin->name.c_str());
    return true;
}

// ---- pages ------------------------------------------------------------------------------------

int CSkeletonSpriteData::GetPageCount() const {
    int n = 0;
    // Pages form a singly linked list; no atlas gives 0.
    for (const spAtlasPage* p = m_atlas ? m_atlas->pages : nullptr; p; p = p->next) ++n;
    return n;
}

int CSkeletonSpriteData::GetPageTexture(int n) const {
    if (!m_atlas || !m_atlas->pages) return -1;
    const spAtlasPage* first = m_atlas->pages;
    // A negative n, or an n at or past the page count, gives the first page's texture; no atlas or
    // no page gives -1.
    if (n <= 0) return int(first->rendererObject);
    const spAtlasPage* p = first;
    for (int i = 0; i < n && p; ++i) p = p->next;
    return int((p ? p : first)->rendererObject);
}

// ---- name lists -------------------------------------------------------------------------------

namespace {
void AddText(CDsList* list, const std::string& text) {
    SValue v = SValue::String(text.c_str());
    list->Add(v);
    v.Free();
}
}  // namespace

void CSkeletonSpriteData::ListAnimations(CDsList* list) const {
    if (!list || !m_skeletonData) return;
    for (const spAnimation* a : m_skeletonData->animations) AddText(list, a->name);
}

void CSkeletonSpriteData::ListSkins(CDsList* list) const {
    if (!list || !m_skeletonData) return;
    for (const spSkin* s : m_skeletonData->skins) AddText(list, s->name);
}

void CSkeletonSpriteData::ListBones(CDsList* list) const {
    if (!list || !m_skeletonData) return;
    for (const spBoneData* b : m_skeletonData->bones) AddText(list, b->name);
}

void CSkeletonSpriteData::ListSlots(CDsList* list) const {
    if (!list || !m_skeletonData) return;
    for (const spSlotData* s : m_skeletonData->slots) AddText(list, s->name);
}

void CSkeletonSpriteData::ListSlotData(CDsList* list) const {
    if (!list || !m_skeletonData) return;
    for (const spSlotData* s : m_skeletonData->slots) {
        const char* attachment = s->attachmentName.empty() ? "(none)" : s->attachmentName.c_str();
        // Each slot becomes a map with keys name, bone and attachment, added to the list by its id
        // as a real; a slot with no setup attachment shows "(none)".
        const int id = DsMap_CreateFromPairs(3, "name", 0.0, s->name.c_str(), "bone", 0.0, s->boneData->name.c_str(), "attachment", 0.0,
                                             attachment);
        list->Add(SValue::Real(id));
    }
}
