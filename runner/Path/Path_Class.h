// A path: control points with speeds and the polyline computed from them.
#pragma once
#include <cstdint>

class Base_Reader;

struct SPathPoint {
    float x, y, speed;  // speed in percent (100 is normal)
};

struct SPathPolyPoint {
    float x, y, speed;
    float distance;  // length from the polyline's start
};

class CPath {
public:
    CPath();
    ~CPath();
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;

    void Clear();
    void Assign(const CPath* source);
    // Reads one PATH entry at the reader's cursor; false (reader failed) on a corrupt entry.
    bool LoadFromChunk(Base_Reader& reader);

    void SetKind(int kind);
    void SetClosed(bool closed);
    // Subdivision depth of a smooth path, clamped to 0 to 8. A path read from
    // the archive reports the precision stored there, but is divided no deeper.
    void SetPrecision(int precision);
    int AddPoint(float x, float y, float speed);
    void InsertPoint(int index, float x, float y, float speed);
    void ChangePoint(int index, float x, float y, float speed);
    void DeletePoint(int index);
    SPathPoint GetPoint(int index) const;

    SPathPoint GetPosition(float t) const;
    float GetX(float t) const { return GetPosition(t).x; }
    float GetY(float t) const { return GetPosition(t).y; }
    float GetSpeed(float t) const { return GetPosition(t).speed; }
    float GetLength() const { return m_length; }
    float GetTime() const { return m_time; }
    int GetNumber() const { return m_count; }
    int GetKind() const { return m_kind; }
    int GetClosed() const { return m_closed ? 1 : 0; }
    int GetPrecision() const { return m_precision; }

    void Shift(float dx, float dy);
    void Mirror();
    void Flip();
    void Rotate(float degrees);
    void Rescale(float xscale, float yscale);
    void Reverse();
    void Append(const CPath* other);

    // Draws the path into the vertex batch as a line strip in the current draw
    // colour and alpha: one vertex every 1 / k of the length from the start, k
    // being the length / 4 rounded to even (plus one for a closed path), at most
    // one batch of vertices. Offset by (x, y) when absolute is set, else moved so
    // that the start lies at (x, y).
    void Draw(bool absolute, float x, float y) const;
    // The vertices Draw writes, up to capacity of them into out (speed in the
    // third field); answers their count.
    int DrawPoints(bool absolute, float x, float y, SPathPoint* out, int capacity) const;

    // The computed polyline (read-only).
    int PolylineCount() const { return m_polyCount; }
    const SPathPolyPoint* Polyline() const { return m_poly; }

private:
    void Compute();
    // GetPosition with the polyline walk starting at the cursor, which is left on
    // the segment found: positions for growing t cost one walk in all.
    SPathPoint PositionFrom(float t, int& cursor) const;
    int StripVertexCount() const;
    void ComputeStraight();
    void ComputeSmooth();
    void SubdivideCurve(int depth, SPathPoint p0, SPathPoint p1, SPathPoint p2);
    void AppendPoly(const SPathPoint& p);
    template <class Op>
    void TransformAboutCentre(Op op);

    int m_capacity = 0;
    SPathPoint* m_points = nullptr;
    int m_polyCapacity = 0;
    SPathPolyPoint* m_poly = nullptr;
    int m_count = 0;
    int m_kind = 0;
    bool m_closed = true;
    int m_precision = 4;
    int m_polyCount = 0;
    float m_length = 0;
    float m_time = 0;
};
