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

    // The vertices a line strip of the path has: n + 1 for a closed path, n for
    // an open one, n the length / 4 rounded to even; written to out (up to
    // capacity) offset by (x, y), or so that the start lies at (x, y) when
    // absolute is clear. Answers the vertex count.
    int DrawPoints(bool absolute, float x, float y, SPathPoint* out, int capacity) const;

    // The computed polyline (read-only).
    int PolylineCount() const { return m_polyCount; }
    const SPathPolyPoint* Polyline() const { return m_poly; }

private:
    void Compute();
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
