// The colour quantiser of GIF frames: a Kohonen network of 256 colours in
// doubles (the NeuQuant method), three of them reserved (black, white and the
// first pixel sampled), learning from one pixel in 30.
#pragma once
#include <cstdint>

class CNeuQuant {
public:
    static constexpr int kNetSize = 256;

    // Learns from the pixels (RGBA words, red in the low byte; alpha ignored),
    // then builds the sorted colour map and its green index. The pixels are
    // not kept.
    void Quantise(const uint32_t* pixels, int32_t count);
    // The row of the sorted colour map closest to the colour, after Quantise.
    int32_t Map(int32_t b, int32_t g, int32_t r) const;
    // Row k of the sorted colour map (0 to 255 per component).
    int32_t Red(int32_t k) const { return m_colourMap[k][2]; }
    int32_t Green(int32_t k) const { return m_colourMap[k][1]; }
    int32_t Blue(int32_t k) const { return m_colourMap[k][0]; }

private:
    void Setup();
    void Learn(const uint32_t* pixels, int32_t count);
    int32_t Contest(double b, double g, double r);
    void AlterSingle(double a, int32_t row, double b, double g, double r);
    void AlterNeighbours(double a, int32_t radius, int32_t row, double b, double g, double r);
    void BuildColourMap();
    void BuildIndex();

    double m_network[kNetSize][3];     // blue, green, red
    int32_t m_colourMap[kNetSize][4];  // blue, green, red, row before sorting
    int32_t m_greenIndex[kNetSize];
    double m_bias[kNetSize];
    double m_frequency[kNetSize];
};
