/*
 * Keeps a path's control points and rebuilds a polyline from them after every change, along with
 * the polyline's running lengths and its travel time. Each mutator edits m_points and then calls
 * Compute. Compute picks the straight or the smooth builder by m_kind, fills m_poly through
 * AppendPoly, and sums distances and time. Every query (GetPosition, Draw, DrawPoints) reads only
 * m_poly and those totals, taking positions by the fraction t of the whole length. Mirror, Flip,
 * Rotate and Rescale act about the centre of the control points' bounding box.
 */
#include "Path/Path_Class.h"

#include <cmath>
#include <cstring>

#include "Base/Base_Reader.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_D3D.h"
#include "Graphics/Graphics_Batch.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Image.h"
#include "Graphics/Graphics_Texture.h"
#include "Platform/Angle.h"
#include "Platform/MemoryManager.h"

namespace {
// Deepest subdivision a smooth path is built with; SetPrecision clamps to it, and ComputeSmooth
// clamps a loaded precision to it.
constexpr int kMaxPrecision = 8;

// Midpoint of two points, with the speed averaged too; used to split Bezier control legs and to
// find curve ends.
SPathPoint Mid(const SPathPoint& a, const SPathPoint& b) {
    return SPathPoint{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.speed + b.speed) * 0.5f};
}
}  // namespace

// Compute on the empty path leaves an empty polyline with a length and time of zero.
CPath::CPath() { Compute(); }

CPath::~CPath() { Clear(); }

// Frees both arrays but keeps kind, closedness and precision; Compute then empties the polyline.
void CPath::Clear() {
    VN_Free(m_points);
    VN_Free(m_poly);
    m_points = nullptr;
    m_poly = nullptr;
    m_capacity = m_polyCapacity = m_count = m_polyCount = 0;
    Compute();
}

// Deep copy of the settings and points. The points are freed before being replaced, so a
// self-assign is ignored rather than copying from freed memory. Capacity ends equal to the count.
void CPath::Assign(const CPath* source) {
    if (!source || source == this) return;
    m_kind = source->m_kind;
    m_closed = source->m_closed;
    m_precision = source->m_precision;
    VN_Free(m_points);
    m_points = nullptr;
    m_count = m_capacity = source->m_count;
    if (m_count > 0) {
        m_points = static_cast<SPathPoint*>(VN_Alloc(sizeof(SPathPoint) * size_t(m_count)));
        memcpy(m_points, source->m_points, sizeof(SPathPoint) * size_t(m_count));
    }
    Compute();
}

// The header is 16 bytes (kind, closed flag, precision, count), followed by count points of 12
// bytes each. The size test runs in 64 bits so a huge count cannot wrap. The path is cleared only
// once all bytes are in hand, so a failed read leaves it as it was. Kind and precision are stored
// without the clamping the setters apply.
bool CPath::LoadFromChunk(Base_Reader& r) {
    const int32_t kind = r.I32();
    const uint32_t closed = r.U32();
    const int32_t precision = r.I32();
    const uint32_t count = r.U32();
    if (r.Failed()) return false;
    if (uint64_t(count) * sizeof(SPathPoint) > r.Remaining()) return r.Fail("path of %u points runs past the chunk end", count);
    const uint8_t* bytes = r.Bytes(uint64_t(count) * sizeof(SPathPoint));
    if (!bytes) return false;
    Clear();
    m_kind = kind;
    m_closed = closed != 0;
    m_precision = precision;
    m_count = m_capacity = int(count);
    if (count) {
        m_points = static_cast<SPathPoint*>(VN_Alloc(sizeof(SPathPoint) * count));
        memcpy(m_points, bytes, sizeof(SPathPoint) * count);
    }
    Compute();
    return true;
}

void CPath::SetKind(int kind) {
    // Any kind other than 0 (straight) or 1 (smooth) falls back to straight.
    m_kind = (kind == 0 || kind == 1) ? kind : 0;
    Compute();
}

void CPath::SetClosed(bool closed) {
    m_closed = closed;
    Compute();
}

void CPath::SetPrecision(int precision) {
    m_precision = precision < 0 ? 0 : precision > kMaxPrecision ? kMaxPrecision : precision;
    Compute();
}

// Inserting at m_count always succeeds, so the new point's index is the new count minus one.
int CPath::AddPoint(float x, float y, float speed) {
    InsertPoint(m_count, x, y, speed);
    return m_count - 1;
}

void CPath::InsertPoint(int index, float x, float y, float speed) {
    // index may equal m_count, which appends.
    if (index < 0 || index > m_count) return;
    // Grows by six slots at a time.
    if (m_count >= m_capacity) {
        m_points = static_cast<SPathPoint*>(VN_ReAlloc(m_points, sizeof(SPathPoint) * size_t(m_count + 6)));
        m_capacity = m_count + 5 + 1;
    }
    // Shifts the tail up one slot to open the hole at index; nothing moves when appending.
    memmove(m_points + index + 1, m_points + index, sizeof(SPathPoint) * size_t(m_count - index));
    m_points[index] = SPathPoint{x, y, speed};
    ++m_count;
    Compute();
}

void CPath::ChangePoint(int index, float x, float y, float speed) {
    if (index < 0 || index >= m_count) return;
    m_points[index] = SPathPoint{x, y, speed};
    Compute();
}

void CPath::DeletePoint(int index) {
    if (index < 0 || index >= m_count) return;
    memmove(m_points + index, m_points + index + 1, sizeof(SPathPoint) * size_t(m_count - index - 1));
    --m_count;
    Compute();
}

SPathPoint CPath::GetPoint(int index) const {
    // A bad index gives (0, 0) with speed 1.
    if (index < 0 || index >= m_count) return SPathPoint{0, 0, 1};
    return m_points[index];
}

void CPath::AppendPoly(const SPathPoint& p) {
    if (m_polyCount >= m_polyCapacity) {
        // Grown by half again (11 at the least): every growth moves the whole
        // polyline, so a fixed step would make long curves quadratic to build.
        const int capacity = m_polyCount + (m_polyCount / 2 > 11 ? m_polyCount / 2 : 11);
        m_poly = static_cast<SPathPolyPoint*>(VN_ReAlloc(m_poly, sizeof(SPathPolyPoint) * size_t(capacity)));
        m_polyCapacity = capacity;
    }
    // The distance is filled in later by Compute, once the whole polyline exists.
    m_poly[m_polyCount++] = SPathPolyPoint{p.x, p.y, p.speed, 0};
}

void CPath::ComputeStraight() {
    m_polyCount = 0;
    for (int i = 0; i < m_count; ++i) AppendPoly(m_points[i]);
    // A closed path repeats its first point so the last segment returns to the start: 3 points
    // give 4 polyline points.
    if (m_closed && m_count > 0) AppendPoly(m_points[0]);
}

// Emits points of the quadratic Bezier from p0 to p2 with control p1, in order along the curve but
// without its two end points. m is the curve's middle, (p0 + 2 p1 + p2) / 4, and the halves are
// (p0, mid(p0,p1), m) and (m, mid(p1,p2), p2). A half is split further only while depth remains
// and its control leg is over 4 pixels (squared length over 16). Depth 4 therefore yields at most
// 15 points per curve.
void CPath::SubdivideCurve(int depth, SPathPoint p0, SPathPoint p1, SPathPoint p2) {
    if (depth == 0) return;
    const SPathPoint m{((p1.x + p0.x) + (p1.x + p2.x)) * 0.25f, ((p1.y + p0.y) + (p1.y + p2.y)) * 0.25f,
                       ((p1.speed + p0.speed) + (p1.speed + p2.speed)) * 0.25f};
    if ((p1.x - p0.x) * (p1.x - p0.x) + (p1.y - p0.y) * (p1.y - p0.y) > 16) SubdivideCurve(depth - 1, p0, Mid(p0, p1), m);
    AppendPoly(m);
    if ((p1.x - p2.x) * (p1.x - p2.x) + (p1.y - p2.y) * (p1.y - p2.y) > 16) SubdivideCurve(depth - 1, m, Mid(p1, p2), p2);
}

// Each control point b with neighbours a and c becomes a curve from mid(a, b) to mid(b, c) bent
// towards b, so consecutive curves meet at the midpoints of the control legs.
void CPath::ComputeSmooth() {
    m_polyCount = 0;
    const int n = m_count;
    if (n == 0) return;
    // An open path starts at its first control point and, below, ends at its last. Its n - 2 inner
    // points each get a curve, none for n = 2, which gives a straight line. A closed path wraps
    // the indices modulo n and gets n curves.
    if (!m_closed) AppendPoly(m_points[0]);
    const int last = m_closed ? n - 1 : n - 3;
    // A precision read from the archive is kept as read, but curves are never
    // divided deeper than a script can ask for: each level doubles the points.
    const int depth = m_precision < 0 ? 0 : m_precision > kMaxPrecision ? kMaxPrecision : m_precision;
    for (int i = 0; i <= last; ++i) {
        const SPathPoint& a = m_points[i % n];
        const SPathPoint& b = m_points[(i + 1) % n];
        const SPathPoint& c = m_points[(i + 2) % n];
        SubdivideCurve(depth, Mid(a, b), b, Mid(b, c));
    }
    if (m_closed) {
        // Closing repeats the first computed point. With precision 0 a closed smooth path emits
        // nothing and keeps an empty polyline.
        if (m_polyCount > 0) AppendPoly(SPathPoint{m_poly[0].x, m_poly[0].y, m_poly[0].speed});
    } else {
        AppendPoly(m_points[n - 1]);
    }
}

// After the polyline is rebuilt, fills each point's distance from the start and sums length and
// time. A segment takes its length divided by the average of its end speeds over 100, in steps. So
// 10 pixels at speeds 100 and 100 take 10 steps, and at 50 and 50 they take 20.
void CPath::Compute() {
    if (m_kind == 1) ComputeSmooth();
    else ComputeStraight();
    m_length = 0;
    m_time = 0;
    if (m_polyCount < 1) return;
    m_poly[0].distance = 0;
    for (int i = 1; i < m_polyCount; ++i) {
        const float dx = m_poly[i].x - m_poly[i - 1].x;
        const float dy = m_poly[i].y - m_poly[i - 1].y;
        const float segment = sqrtf(dx * dx + dy * dy);
        m_length += segment;
        m_poly[i].distance = m_length;
        m_time += segment / ((m_poly[i].speed + m_poly[i - 1].speed) * 0.005f);
    }
}

SPathPoint CPath::GetPosition(float t) const {
    int cursor = 1;
    return PositionFrom(t, cursor);
}

// An empty polyline answers (0, 0) at speed 100.
SPathPoint CPath::PositionFrom(float t, int& cursor) const {
    SPathPoint r{0, 0, 100};
    if (m_polyCount == 0) return r;
    if (!(t >= 0)) t = 0;  // NaN too
    if (t > 1) t = 1;
    const SPathPolyPoint& first = m_poly[0];
    // A single point or a zero length has nothing to interpolate, so the start is answered.
    if (m_polyCount == 1 || m_length == 0 || t == 0) return SPathPoint{first.x, first.y, first.speed};
    const SPathPolyPoint& lastPoint = m_poly[m_polyCount - 1];
    if (t == 1) return SPathPoint{lastPoint.x, lastPoint.y, lastPoint.speed};
    const float d = m_length * t;
    // The cursor only moves forward, so calls sharing one must pass t in rising order. The walk
    // stops at the last segment, so i always names a point with a predecessor.
    int i = cursor < 1 ? 1 : cursor;
    while (i < m_polyCount - 1 && d >= m_poly[i].distance) ++i;
    cursor = i;
    const SPathPolyPoint& q = m_poly[i - 1];
    const SPathPolyPoint& p = m_poly[i];
    // A zero-length segment from repeated points answers its first end rather than dividing by
    // zero.
    if (p.distance == q.distance) return SPathPoint{q.x, q.y, q.speed};
    // Fraction along the segment: distances 10 and 30 with d = 15 give f = 0.25.
    const float f = (d - q.distance) * (1.0f / (p.distance - q.distance));
    return SPathPoint{q.x + (p.x - q.x) * f, q.y + (p.y - q.y) * f, q.speed + (p.speed - q.speed) * f};
}

void CPath::Shift(float dx, float dy) {
    for (int i = 0; i < m_count; ++i) {
        m_points[i].x += dx;
        m_points[i].y += dy;
    }
    Compute();
}

template <class Op>
void CPath::TransformAboutCentre(Op op) {
    // Centre of the control points' bounding box; an empty path gets centre 0 and is left
    // unchanged.
    float minX = 100000000.0f, minY = 100000000.0f, maxX = -100000000.0f, maxY = -100000000.0f;
    for (int i = 0; i < m_count; ++i) {
        minX = fminf(minX, m_points[i].x);
        maxX = fmaxf(maxX, m_points[i].x);
        minY = fminf(minY, m_points[i].y);
        maxY = fmaxf(maxY, m_points[i].y);
    }
    const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
    // Each Shift recomputes the polyline; the second one runs after op has been applied.
    Shift(-cx, -cy);
    for (int i = 0; i < m_count; ++i) op(m_points[i]);
    Shift(cx, cy);
}

void CPath::Mirror() {
    TransformAboutCentre([](SPathPoint& p) { p.x = -p.x; });
}

void CPath::Flip() {
    TransformAboutCentre([](SPathPoint& p) { p.y = -p.y; });
}

void CPath::Rotate(float degrees) {
    // With 90 degrees, s = 1 and c = 0, so (1, 0) goes to (0, -1): a quarter turn towards negative
    // y.
    const float a = degrees * kDegToRad;
    const float s = sinf(a), c = cosf(a);
    TransformAboutCentre([s, c](SPathPoint& p) {
        const float x = p.x * c + p.y * s;
        const float y = p.y * c - p.x * s;
        p.x = x;
        p.y = y;
    });
}

void CPath::Rescale(float xscale, float yscale) {
    TransformAboutCentre([xscale, yscale](SPathPoint& p) {
        p.x *= xscale;
        p.y *= yscale;
    });
}

void CPath::Reverse() {
    if (m_count < 2) return;
    for (int i = 0, j = m_count - 1; i < j; ++i, --j) {
        SPathPoint t = m_points[i];
        m_points[i] = m_points[j];
        m_points[j] = t;
    }
    Compute();
}

void CPath::Append(const CPath* other) {
    if (!other || other->m_count == 0) return;
    const int n = other->m_count;
    // Copy first: other may be this path.
    SPathPoint* copy = static_cast<SPathPoint*>(VN_Alloc(sizeof(SPathPoint) * size_t(n)));
    memcpy(copy, other->m_points, sizeof(SPathPoint) * size_t(n));
    // When other is this, ReAlloc may move or free the block other->m_points points to, hence the
    // copy above. Capacity then equals the count exactly.
    m_points = static_cast<SPathPoint*>(VN_ReAlloc(m_points, sizeof(SPathPoint) * size_t(m_count + n)));
    memcpy(m_points + m_count, copy, sizeof(SPathPoint) * size_t(n));
    VN_Free(copy);
    m_count += n;
    m_capacity = m_count;
    Compute();
}

int CPath::StripVertexCount() const {
    // A length beyond any room would ask for more vertices than a batch holds
    // (or overflow the count): such paths get one batch, spaced more widely.
    if (!std::isfinite(m_length)) return 0;
    // Roughly one vertex per 4 pixels: length 100 gives 25, length 6 gives 2, and length 2 gives
    // 0, so nothing is drawn.
    const float rounded = nearbyintf(m_length * 0.25f);  // ties to even
    // One below the batch size leaves room for the extra vertex of a closed path.
    const int most = GR_GetMaxBatchVerts() - 1;
    const int n = rounded > float(most) ? most : int(rounded);
    if (n <= 0) return 0;
    return m_closed ? n + 1 : n;
}

// Returns k even when out is null or capacity is smaller, so a caller can ask for the count first
// and size its buffer.
int CPath::DrawPoints(bool absolute, float x, float y, SPathPoint* out, int capacity) const {
    const int k = StripVertexCount();
    if (k == 0) return 0;
    const SPathPoint s = GetPosition(0);
    // Relative drawing subtracts the start, so the path's start lands on (x, y).
    const float ox = absolute ? x : x - s.x;
    const float oy = absolute ? y : y - s.y;
    // t steps by 1 / k from 0, so the last vertex lies at (k - 1) / k of the length. The shared
    // cursor works because t only grows.
    const float step = 1.0f / float(k);
    float t = 0;
    int cursor = 1;
    for (int j = 0; j < k && j < capacity && out; ++j) {
        const SPathPoint p = PositionFrom(t, cursor);
        out[j] = SPathPoint{p.x + ox, p.y + oy, p.speed};
        t += step;
    }
    return k;
}

// Uses the same sampling as DrawPoints, written into a line-strip batch on the white texture. The
// current depth and draw colour are read once for all vertices.
void CPath::Draw(bool absolute, float x, float y) const {
    const int k = StripVertexCount();
    if (k == 0) return;
    auto* v = static_cast<SVertexPosColour*>(GR_Batch_AllocVerts(GR_PRIM_LINESTRIP, GR_WhiteTexture, int(sizeof(SVertexPosColour)), k));
    const SPathPoint s = GetPosition(0);
    const float ox = absolute ? x : x - s.x;
    const float oy = absolute ? y : y - s.y;
    const float step = 1.0f / float(k);
    const float z = GR_Depth;
    const uint32_t colour = GR_DrawColour;
    float t = 0;
    int cursor = 1;
    for (int j = 0; j < k; ++j) {
        const SPathPoint p = PositionFrom(t, cursor);
        v[j] = SVertexPosColour{p.x + ox, p.y + oy, z, colour};
        t += step;
    }
}
