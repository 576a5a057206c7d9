// Texture atlases, colours and the attachment loader.
//
// Atlas text, one record per line, fields separated by blanks; blank lines and
// lines starting with '#' are skipped:
//
//   page <image file name> <width> <height>
//   region <name> <x> <y> <width> <height> [<original width> <original height>
//          <offset x> <offset y> <rotate: 0 or 90> <index>]
//
// A region belongs to the page above it. x, y, width and height are the
// region's rectangle on the page in pixels (width and height as the image is
// shown: a region stored turned by 90 degrees clockwise takes height x width
// pixels of the page). The original size and the offsets (left and bottom) say
// how much transparent border was trimmed away; they default to the size and 0.
// Names carry no blanks. Numbers are decimal integers; sizes are 0..65535 and
// the rectangle must lie on its page.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Animation/Animation_Kit.h"

namespace {

// Holds the message of the last failed spAtlas_create; there is one for all atlases. Each create
// clears it first, so an empty message after a create means it succeeded.
std::string g_atlasError;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Accepts a token only if the whole of it is a base-10 integer, with an optional sign: "64" gives
// 64, while "6.4" and "12px" fail because end must reach the terminator. Empty tokens and tokens
// over 11 characters are refused before strtol runs. errno catches values outside the range of
// long.
bool ParseInt(const std::string& token, long& out) {
    if (token.empty() || token.size() > 11) return false;
    char* end = nullptr;
    errno = 0;
    out = strtol(token.c_str(), &end, 10);
    return errno == 0 && end && *end == 0;
}

// One region record as parsed, before it becomes an spAtlasRegion. The numeric fields follow the
// record's order, so the pointer table below can fill them in one loop.
struct SRegionLine {
    std::string name;
    long x, y, w, h, ow, oh, ox, oy, rot, index;
};
// One page record with its regions, in the order they appear in the text.
struct SPageLine {
    std::string name;
    long w, h;
    std::vector<SRegionLine> regions;
};

// Stores the message with the line number, counted from 1, and returns false, so a parser step can
// end with return Fail(...).
bool Fail(const char* what, int line) {
    g_atlasError = std::string(what) + " at atlas line " + std::to_string(line);
    return false;
}

// length bounds the scan, so the text needs no terminator, and its last line needs no newline.
// Line numbers count skipped lines too. On failure, pages may already hold the records parsed so
// far.
bool ParseAtlasText(const char* text, int length, std::vector<SPageLine>& pages) {
    int lineNumber = 0;
    int pos = 0;
    while (pos < length) {
        int end = pos;
        while (end < length && text[end] != '\n') ++end;
        ++lineNumber;
        std::vector<std::string> tokens;
        std::string token;
        for (int i = pos; i < end; ++i) {
            const char c = text[i];
            // Treating '\r' as a blank lets text with CRLF line ends parse like text with LF only.
            if (c == ' ' || c == '\t' || c == '\r') {
                if (!token.empty()) tokens.push_back(token), token.clear();
            } else if (c == 0) {
                return Fail("a zero byte", lineNumber);
            } else {
                token += c;
            }
        }
        if (!token.empty()) tokens.push_back(token);
        // Steps past the newline. On a last line without one, end equals length, so pos becomes
        // length + 1 and the loop ends.
        pos = end + 1;
        // tokens[0] is never empty, because only non-empty tokens are pushed. So both "#x" and "#
        // x" are skipped as comments.
        if (tokens.empty() || tokens[0][0] == '#') continue;
        if (tokens[0] == "page") {
            if (tokens.size() != 4) return Fail("a page needs a name, a width and a height", lineNumber);
            SPageLine p;
            p.name = tokens[1];
            if (!ParseInt(tokens[2], p.w) || !ParseInt(tokens[3], p.h) || p.w < 0 || p.h < 0 || p.w > 65535 || p.h > 65535)
                return Fail("a bad page size", lineNumber);
            pages.push_back(std::move(p));
        } else if (tokens[0] == "region") {
            if (pages.empty()) return Fail("a region before any page", lineNumber);
            // The counts include the word "region" and the name: 6 tokens leave 4 numbers, and 12
            // tokens leave 10.
            if (tokens.size() != 6 && tokens.size() != 12) return Fail("a region needs 5 or 11 fields", lineNumber);
            SRegionLine r;
            r.name = tokens[1];
            long* fields[] = {&r.x, &r.y, &r.w, &r.h, &r.ow, &r.oh, &r.ox, &r.oy, &r.rot, &r.index};
            const size_t given = tokens.size() - 2;
            for (size_t i = 0; i < given; ++i)
                if (!ParseInt(tokens[i + 2], *fields[i])) return Fail("a field that is not a number", lineNumber);
            // The short form fills in the defaults: original size equal to the size, no offsets,
            // no rotation, and index -1.
            if (given == 4) r.ow = r.w, r.oh = r.h, r.ox = 0, r.oy = 0, r.rot = 0, r.index = -1;
            const SPageLine& p = pages.back();
            // A rotated region takes h x w pixels of the page. Example: w=20, h=10, rot=90 at x=0
            // on a page 15 wide gives pw=10, which fits; unrotated it would need 20 > 15 and fail.
            // Any non-zero rot swaps here; the check on the next lines rejects values other than
            // 90.
            const long pw = r.rot ? r.h : r.w, ph = r.rot ? r.w : r.h;
            if (r.x < 0 || r.y < 0 || r.w < 0 || r.h < 0 || r.x + pw > p.w || r.y + ph > p.h)
                return Fail("a region outside its page", lineNumber);
            // The trimmed rectangle must fit inside the original image. With w=30 and ow=40, ox
            // may be at most 10, since 10 + 30 = 40.
            if (r.ow < r.w || r.oh < r.h || r.ow > 65535 || r.oh > 65535 || r.ox < 0 || r.oy < 0 || r.ox + r.w > r.ow || r.oy + r.h > r.oh)
                return Fail("a bad original size or offset", lineNumber);
            if (r.rot != 0 && r.rot != 90) return Fail("a rotation other than 0 or 90", lineNumber);
            pages.back().regions.push_back(std::move(r));
        } else {
            // An unknown record aborts the whole parse instead of being skipped.
            return Fail("an unknown record", lineNumber);
        }
    }
    return true;
}

}  // namespace

// Each channel is clamped to 0..1 after it is set.
void spColor_setFromFloats(spColor* c, float r, float g, float b, float a) {
    c->r = r, c->g = g, c->b = b, c->a = a;
    spColor_clamp(c);
}
// A plain copy, with no clamping, so out-of-range values pass through.
void spColor_setFromColor(spColor* c, const spColor* other) { *c = *other; }
void spColor_clamp(spColor* c) {
    c->r = Clamp01(c->r), c->g = Clamp01(c->g), c->b = Clamp01(c->b), c->a = Clamp01(c->a);
}

// The returned text stays readable until the next spAtlas_create changes the message.
const char* spAtlas_lastError() { return g_atlasError.c_str(); }

// The atlas argument is not used, and the page is not linked into any list; the caller links it. A
// null name gives an empty one.
spAtlasPage* spAtlasPage_create(spAtlas*, const char* name) {
    spAtlasPage* page = new spAtlasPage;
    page->name = name ? name : "";
    return page;
}

spAtlasRegion* spAtlasRegion_create() { return new spAtlasRegion; }

// All the text is parsed before any object is built, so a bad line creates nothing. dir is joined
// to each page name as it is, with no separator added. The last argument is not used.
spAtlas* spAtlas_create(const char* text, int length, const char* dir, void*) {
    g_atlasError.clear();
    if (!text || length < 0) {
        g_atlasError = "no atlas text";
        return nullptr;
    }
    std::vector<SPageLine> lines;
    if (!ParseAtlasText(text, length, lines)) return nullptr;
    spAtlas* atlas = new spAtlas;
    // The tail pointers append in O(1) and keep pages and regions in file order.
    spAtlasPage** pageTail = &atlas->pages;
    spAtlasRegion** regionTail = &atlas->regions;
    for (const SPageLine& pl : lines) {
        spAtlasPage* page = spAtlasPage_create(atlas, pl.name.c_str());
        page->width = int(pl.w);
        page->height = int(pl.h);
        *pageTail = page;
        pageTail = &page->next;
        const std::string path = std::string(dir ? dir : "") + pl.name;
        // The texture hook may set the page's width and height, and the uvs below use whatever it
        // leaves.
        _spAtlasPage_createTexture(page, path.c_str());
        // Uvs follow the page size the texture hook settled on.
        const float pw = page->width > 0 ? float(page->width) : float(pl.w > 0 ? pl.w : 1);
        const float ph = page->height > 0 ? float(page->height) : float(pl.h > 0 ? pl.h : 1);
        for (const SRegionLine& rl : pl.regions) {
            spAtlasRegion* r = spAtlasRegion_create();
            r->name = rl.name;
            r->x = int(rl.x), r->y = int(rl.y), r->width = int(rl.w), r->height = int(rl.h);
            r->originalWidth = int(rl.ow), r->originalHeight = int(rl.oh);
            r->offsetX = float(rl.ox), r->offsetY = float(rl.oy);
            r->rotate = rl.rot == 90;
            r->degrees = int(rl.rot);
            r->index = int(rl.index);
            r->page = page;
            // The uv span covers the region's extent on the page. Example: x=10, y=0, w=20, h=10,
            // rotated, on a 100x50 page gives u=0.1, u2=0.2, v=0, v2=0.4.
            const long onPageW = r->rotate ? rl.h : rl.w, onPageH = r->rotate ? rl.w : rl.h;
            r->u = float(rl.x) / pw;
            r->v = float(rl.y) / ph;
            r->u2 = float(rl.x + onPageW) / pw;
            r->v2 = float(rl.y + onPageH) / ph;
            *regionTail = r;
            regionTail = &r->next;
        }
    }
    return atlas;
}

// Accepts null. Each page's texture is released through the hook before the page is deleted.
void spAtlas_dispose(spAtlas* atlas) {
    if (!atlas) return;
    for (spAtlasPage* p = atlas->pages; p;) {
        spAtlasPage* next = p->next;
        _spAtlasPage_disposeTexture(p);
        delete p;
        p = next;
    }
    for (spAtlasRegion* r = atlas->regions; r;) {
        spAtlasRegion* next = r->next;
        delete r;
        r = next;
    }
    delete atlas;
}

// A linear search in file order, so when names repeat, the first region wins.
spAtlasRegion* spAtlas_findRegion(const spAtlas* atlas, const char* name) {
    if (!atlas || !name) return nullptr;
    for (spAtlasRegion* r = atlas->regions; r; r = r->next)
        if (r->name == name) return r;
    return nullptr;
}

// ---- attachments ---------------------------------------------------------------------------

void spAttachment_dispose(spAttachment* attachment) { delete attachment; }

void spRegionAttachment_setUVs(spRegionAttachment* a, float u, float v, float u2, float v2, bool rotate) {
    // Corners in the order bottom-left, top-left, top-right, bottom-right of the shown image.
    float* uv = a->uvs;
    if (rotate) {
        // Stored turned clockwise: the image's left edge runs along the page rectangle's top.
        uv[0] = u, uv[1] = v;     // bottom-left
        uv[2] = u2, uv[3] = v;    // top-left
        uv[4] = u2, uv[5] = v2;   // top-right
        uv[6] = u, uv[7] = v2;    // bottom-right
    } else {
        // Here the top-left corner takes v and the bottom-left takes v2, so v is the rectangle's
        // top row on the page.
        uv[0] = u, uv[1] = v2;
        uv[2] = u, uv[3] = v;
        uv[4] = u2, uv[5] = v;
        uv[6] = u2, uv[7] = v2;
    }
}

// Computes the four corner positions of the quad, in the same corner order as the uvs. Example: a
// 100x50 attachment at scale 1 whose region was trimmed from 100x50 to 60x30 at offset 10,5 gives
// sx=1, left=-40, bottom=-20, right=20, top=10, which are then rotated and moved by x and y.
void spRegionAttachment_updateOffset(spRegionAttachment* a) {
    const spAtlasRegion* r = a->region;
    // With no region, or an original size of 0, the attachment's own size is used instead, and 1
    // if that is 0, so the division below stays finite.
    const float ow = r && r->originalWidth > 0 ? float(r->originalWidth) : (a->width != 0 ? a->width : 1);
    const float oh = r && r->originalHeight > 0 ? float(r->originalHeight) : (a->height != 0 ? a->height : 1);
    const float rw = r ? float(r->width) : ow, rh = r ? float(r->height) : oh;
    const float ox = r ? r->offsetX : 0, oy = r ? r->offsetY : 0;
    // The attachment's size stretches the whole original image; the trimmed
    // region covers only part of it.
    const float sx = a->width / ow * a->scaleX, sy = a->height / oh * a->scaleY;
    // The full original image is centred on the attachment's origin; the offsets then move the
    // trimmed part inside it.
    const float left = -a->width / 2 * a->scaleX + ox * sx;
    const float bottom = -a->height / 2 * a->scaleY + oy * sy;
    const float right = left + rw * sx, top = bottom + rh * sy;
    // rotation is in degrees. The matrix below turns a positive angle from the x axis toward the y
    // axis.
    const float rad = a->rotation * float(M_PI) / 180.0f;
    const float cs = cosf(rad), sn = sinf(rad);
    const float corners[4][2] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
    for (int i = 0; i < 4; ++i) {
        const float lx = corners[i][0], ly = corners[i][1];
        a->offset[i * 2] = lx * cs - ly * sn + a->x;
        a->offset[i * 2 + 1] = lx * sn + ly * cs + a->y;
    }
}

// Maps regionUVs, which run 0..1 across the region, into the page's uv range. With no region, the
// identity span 0..1 is used.
void spMeshAttachment_updateUVs(spMeshAttachment* m) {
    m->meshUVs.resize(m->regionUVs.size());
    const spAtlasRegion* r = m->region;
    const float u = r ? r->u : 0, v = r ? r->v : 0, w = r ? r->u2 - r->u : 1, h = r ? r->v2 - r->v : 1;
    const bool rotate = r && r->rotate;
    // Only full pairs are mapped; an unpaired last value is skipped.
    for (size_t i = 0; i + 1 < m->regionUVs.size(); i += 2) {
        const float ru = m->regionUVs[i], rv = m->regionUVs[i + 1];
        if (rotate) {
            // For a rotated region, the mesh v runs along page u, and the mesh u runs backward
            // along page v. Example: ru=0, rv=0 maps to (u, v + h).
            m->meshUVs[i] = u + rv * w;
            m->meshUVs[i + 1] = v + (1 - ru) * h;
        } else {
            m->meshUVs[i] = u + ru * w;
            m->meshUVs[i + 1] = v + rv * h;
        }
    }
}

// The loader points at the atlas but does not own it: disposing the loader deletes only the
// loader.
spAtlasAttachmentLoader* spAtlasAttachmentLoader_create(spAtlas* atlas) {
    spAttachmentLoader* loader = new spAttachmentLoader;
    loader->atlas = atlas;
    return loader;
}

void spAttachmentLoader_dispose(spAttachmentLoader* loader) { delete loader; }

// The skin argument is not used. Region and mesh attachments need a region named by path, which
// defaults to the name; if none is found, the error is stored on the loader and nullptr is
// returned. Other types skip the lookup.
spAttachment* spAttachmentLoader_createAttachment(spAttachmentLoader* loader, spSkin*, spAttachmentType type, const char* name,
                                                  const char* path) {
    spAttachment* a = new spAttachment;
    a->type = type;
    a->name = name ? name : "";
    a->path = path ? path : a->name;
    if (type == SP_ATTACHMENT_REGION || type == SP_ATTACHMENT_MESH) {
        // A null loader passes a null atlas, which finds no region, so region and mesh attachments
        // then fail.
        spAtlasRegion* r = spAtlas_findRegion(loader ? loader->atlas : nullptr, a->path.c_str());
        if (!r) {
            if (loader) loader->error = "Region not found: " + a->path;
            delete a;
            return nullptr;
        }
        a->region = r;
        if (type == SP_ATTACHMENT_REGION) {
            spRegionAttachment_setUVs(a, r->u, r->v, r->u2, r->v2, r->rotate);
            // The size is set to the original image, so at scale 1 updateOffset gets a factor of
            // 1.
            a->width = float(r->originalWidth);
            a->height = float(r->originalHeight);
        }
    }
    return a;
}

// ---- skins --------------------------------------------------------------------------------

spSkin* spSkin_create(const char* name) {
    spSkin* s = new spSkin;
    s->name = name ? name : "";
    return s;
}

// The skin owns its attachments and disposes each of them with itself.
void spSkin_dispose(spSkin* skin) {
    if (!skin) return;
    for (spSkinEntry& e : skin->entries) spAttachment_dispose(e.attachment);
    delete skin;
}

// An existing entry with the same slot and name has its old attachment disposed and replaced.
// Otherwise a new entry is appended, and the skin takes ownership either way.
void spSkin_setAttachment(spSkin* skin, int slotIndex, const char* name, spAttachment* attachment) {
    for (spSkinEntry& e : skin->entries)
        if (e.slotIndex == slotIndex && e.name == name) {
            spAttachment_dispose(e.attachment);
            e.attachment = attachment;
            return;
        }
    skin->entries.push_back({slotIndex, name, attachment});
}

// Returns the first entry matching both the slot and the name.
spAttachment* spSkin_getAttachment(const spSkin* skin, int slotIndex, const char* name) {
    if (!skin || !name) return nullptr;
    for (const spSkinEntry& e : skin->entries)
        if (e.slotIndex == slotIndex && e.name == name) return e.attachment;
    return nullptr;
}
