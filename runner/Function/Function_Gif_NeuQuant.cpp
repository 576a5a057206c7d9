/*
 * Trains a 256-row colour network on a sample of the pixels, then turns it into a palette with a
 * fast nearest-colour lookup. Quantise runs four stages in a fixed order. Setup resets the rows,
 * frequencies and biases. Learn walks count/30 pixels by a prime stride; Contest picks a winning
 * row, and AlterSingle and AlterNeighbours pull that row and its neighbours toward the pixel with
 * a shrinking rate and radius. BuildColourMap rounds the rows to integers and BuildIndex sorts
 * them by green, which Map relies on, so Map only gives meaningful rows after Quantise.
 */
#include "Function/Function_Gif_NeuQuant.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kReserved = 3;  // 0 black, 1 white, 2 the first pixel sampled
constexpr int kMaxNetPos = CNeuQuant::kNetSize - 1;
constexpr int kSampleFactor = 30;  // one pixel in 30 is learnt from
constexpr int kRadiusBiasShift = 6;
constexpr int kInitRadius = 32;
// The radius is kept scaled by 64 so that the one-thirtieth decrease keeps its fractions: 32 << 6
// is 2048, one decrease gives 2048 - 68 = 1980, and 1980 >> 6 is radius 30.
constexpr int kInitBiasRadius = kInitRadius << kRadiusBiasShift;
constexpr int kRadiusDecrease = 30;
constexpr int kInitAlpha = 1 << 10;
constexpr double kBeta = 1.0 / 1024.0;
constexpr double kBetaGamma = 1.0;  // beta times gamma (1024)
// The largest float, the starting best distance, so that the first row compared always becomes the
// best.
constexpr double kLargest = 3.4028234663852886e38;

// The four steps through the pixels are primes; the first that does not
// divide the count visits every pixel before repeating.
int32_t StepFor(int32_t count) {
    // For example, with 998 pixels (2 × 499) the stride 499 is skipped and 491 is used.
    if (count % 499 != 0) return 499;
    if (count % 491 != 0) return 491;
    if (count % 487 != 0) return 487;
    return 503;
}

// Red is in the low byte and blue in the third; the alpha byte is never read.
inline double PixelBlue(uint32_t p) { return double((p >> 16) & 0xFF); }
inline double PixelGreen(uint32_t p) { return double((p >> 8) & 0xFF); }
inline double PixelRed(uint32_t p) { return double(p & 0xFF); }

}  // namespace

// Each stage reads what the one before it left, so the order cannot change.
void CNeuQuant::Quantise(const uint32_t* pixels, int32_t count) {
    Setup();
    Learn(pixels, count);
    BuildColourMap();
    BuildIndex();
}

void CNeuQuant::Setup() {
    for (int c = 0; c < 3; ++c) {
        m_network[0][c] = 0.0;
        m_network[1][c] = 255.0;
        // Learn sets it from the first sampled pixel; with too few pixels to
        // sample it stays black rather than unset.
        m_network[2][c] = 0.0;
    }
    // The remaining rows start as an even grey ramp: row 3 is 0 and row 255 is 252 × 255 / 253,
    // about 254.
    for (int i = kReserved; i < kNetSize; ++i)
        for (int c = 0; c < 3; ++c) m_network[i][c] = (255.0 / 253.0) * double(i - kReserved);
    for (int i = 0; i < kNetSize; ++i) {
        m_frequency[i] = 1.0 / kNetSize;
        m_bias[i] = 0.0;
    }
}

void CNeuQuant::Learn(const uint32_t* pixels, int32_t count) {
    // For example, 30000 pixels give 1000 samples and a decay every 10 samples. Fewer than 30
    // pixels give no learning at all, and fewer than 3000 give delta 0, so the rate and radius
    // never decay.
    const int32_t samplePixels = count / kSampleFactor;
    const int32_t delta = samplePixels / 100;
    // 30 + 29 / 3 = 39, so each decay takes 1/39 off the learning rate.
    const int32_t alphaDecrease = 30 + (kSampleFactor - 1) / 3;
    int32_t alpha = kInitAlpha;
    int32_t biasRadius = kInitBiasRadius;
    int32_t radius = biasRadius >> kRadiusBiasShift;
    // A radius of 1 is treated as 0, so only the winner moves.
    if (radius <= 1) radius = 0;
    const int32_t step = StepFor(count);

    int32_t pos = 0;
    for (int32_t i = 0; i < samplePixels;) {
        const uint32_t p = pixels[pos];
        const double b = PixelBlue(p), g = PixelGreen(p), r = PixelRed(p);
        // Reserved row 2 is set to the first sample, so that sample always matches a reserved row
        // and trains nothing.
        if (i == 0) {
            m_network[2][0] = b;
            m_network[2][1] = g;
            m_network[2][2] = r;
        }
        bool reserved = false;
        // A pixel exactly equal to black, white or the first sample is skipped.
        for (int k = 0; k < kReserved && !reserved; ++k)
            reserved = m_network[k][0] == b && m_network[k][1] == g && m_network[k][2] == r;
        if (!reserved) {
            const int32_t winner = Contest(b, g, r);
            if (winner >= kReserved) {
                // The rate starts at 1024/1024 = 1.0, so an early win moves the row right onto the
                // pixel.
                const double a = double(alpha) / double(kInitAlpha);
                AlterSingle(a, winner, b, g, r);
                if (radius > 0) AlterNeighbours(a, radius, winner, b, g, r);
            }
        }
        pos += step;
        while (pos >= count) pos -= count;
        ++i;
        // Every delta samples the rate and radius shrink together.
        if (delta != 0 && i % delta == 0) {
            alpha -= alpha / alphaDecrease;
            biasRadius -= biasRadius / kRadiusDecrease;
            radius = biasRadius >> kRadiusBiasShift;
            if (radius <= 1) radius = 0;
        }
    }
}

// The row nearest the colour by plain distance is rewarded; the winner is the
// nearest by distance less bias, which lets rarely chosen rows catch up.
int32_t CNeuQuant::Contest(double b, double g, double r) {
    double bestDistance = kLargest, bestBiasDistance = kLargest;
    int32_t bestPos = kReserved, bestBiasPos = kReserved;
    for (int32_t i = kReserved; i < kNetSize; ++i) {
        const double* n = m_network[i];
        const double distance = std::fabs(n[0] - b) + std::fabs(n[1] - g) + std::fabs(n[2] - r);
        if (distance < bestDistance) {
            bestDistance = distance;
            bestPos = i;
        }
        // Rows that win rarely gather bias, which lowers their biased distance.
        const double biasDistance = distance - m_bias[i];
        if (biasDistance < bestBiasDistance) {
            bestBiasDistance = biasDistance;
            bestBiasPos = i;
        }
        // Every row's frequency decays by 1/1024 and its bias grows by that frequency. Then the
        // nearest row gains 1/1024 of frequency and loses 1 of bias.
        m_frequency[i] -= kBeta * m_frequency[i];
        m_bias[i] += kBetaGamma * m_frequency[i];
    }
    m_frequency[bestPos] += kBeta;
    m_bias[bestPos] -= kBetaGamma;
    return bestBiasPos;
}

void CNeuQuant::AlterSingle(double a, int32_t row, double b, double g, double r) {
    double* n = m_network[row];
    n[0] += a * (b - n[0]);
    n[1] += a * (g - n[1]);
    n[2] += a * (r - n[2]);
}

void CNeuQuant::AlterNeighbours(double a, int32_t radius, int32_t row, double b, double g, double r) {
    int32_t lo = row - radius;
    // The bounds are exclusive: lo is clamped to 2, so rows down to 3 can change, and hi is
    // clamped to 256.
    if (lo < kReserved - 1) lo = kReserved - 1;
    int32_t hi = row + radius;
    if (hi > kNetSize) hi = kNetSize;
    const double radiusSquared = double(radius) * double(radius);
    int32_t j = row + 1, k = row - 1, q = 0;
    while (j < hi || k > lo) {
        // The pull is a·(r² − q²)/r². For radius 4 the rows row±1, row±2 and row±3 get a, 15/16·a
        // and 12/16·a.
        const double m = a * (radiusSquared - double(q) * double(q)) * (1.0 / radiusSquared);
        ++q;
        if (j < hi) AlterSingle(m, j++, b, g, r);
        if (k > lo) AlterSingle(m, k--, b, g, r);
    }
}

void CNeuQuant::BuildColourMap() {
    for (int i = 0; i < kNetSize; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Rounds half up and clamps each component to 0..255; column 3 keeps the unsorted row
            // number.
            int32_t v = int32_t(m_network[i][c] + 0.5);
            if (v < 0) v = 0;
            if (v > 255) v = 255;
            m_colourMap[i][c] = v;
        }
        m_colourMap[i][3] = i;
    }
}

// Sorts the map by green and records, for every green value, the row from
// which the search starts.
void CNeuQuant::BuildIndex() {
    int32_t previous = 0, start = 0;
    for (int32_t i = 0; i < kNetSize; ++i) {
        // A selection sort on green, swapping all four columns of a row together.
        int32_t smallPos = i, smallValue = m_colourMap[i][1];
        for (int32_t j = i + 1; j < kNetSize; ++j)
            if (m_colourMap[j][1] < smallValue) {
                smallPos = j;
                smallValue = m_colourMap[j][1];
            }
        if (smallPos != i)
            for (int c = 0; c < 4; ++c) {
                const int32_t t = m_colourMap[i][c];
                m_colourMap[i][c] = m_colourMap[smallPos][c];
                m_colourMap[smallPos][c] = t;
            }
        // When a new green value starts, the previous value points at the middle of its run, and
        // any green values skipped in between point at row i.
        if (smallValue != previous) {
            m_greenIndex[previous] = (start + i) >> 1;
            for (int32_t j = previous + 1; j < smallValue; ++j) m_greenIndex[j] = i;
            previous = smallValue;
            start = i;
        }
    }
    // The last run points midway between its start and row 255, and greens above it point at row
    // 255.
    m_greenIndex[previous] = (start + kMaxNetPos) >> 1;
    for (int32_t j = previous + 1; j < kNetSize; ++j) m_greenIndex[j] = kMaxNetPos;
}

// Searches outward from the green index in both directions, stopping each way
// once the green difference alone is no better than the best found.
int32_t CNeuQuant::Map(int32_t b, int32_t g, int32_t r) const {
    // 1000 is above the largest possible distance of 3 × 255 = 765, so the first row examined
    // always becomes the best.
    int32_t bestDistance = 1000, best = -1;
    int32_t i = m_greenIndex[g & 0xFF], j = i - 1;
    while (i < kNetSize || j >= 0) {
        if (i < kNetSize) {
            const int32_t* p = m_colourMap[i];
            int32_t distance = p[1] - g;
            // Rows above are sorted by rising green, so once the green gap alone reaches the best
            // distance, no row further up can be closer.
            if (distance >= bestDistance) {
                i = kNetSize;
            } else {
                // Adds the components one at a time and drops the row as soon as the sum passes
                // the best.
                distance = std::abs(distance) + std::abs(p[0] - b);
                if (distance < bestDistance) {
                    distance += std::abs(p[2] - r);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = i;
                    }
                }
                ++i;
            }
        }
        if (j >= 0) {
            const int32_t* p = m_colourMap[j];
            int32_t distance = g - p[1];
            if (distance >= bestDistance) {
                j = -1;
            } else {
                distance = std::abs(distance) + std::abs(p[0] - b);
                if (distance < bestDistance) {
                    distance += std::abs(p[2] - r);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = j;
                    }
                }
                --j;
            }
        }
    }
    return best;
}
