/*
 * Fits a fixed-size picture into a window and maps window points back into picture pixels.
 */
#include "Shell_Letterbox.h"

#include <algorithm>
#include <cmath>

SLetterbox Shell_Letterbox(int pictureW, int pictureH, int windowW, int windowH) {
    SLetterbox box;
    if (pictureW <= 0 || pictureH <= 0 || windowW <= 0 || windowH <= 0) return box;
    double scale = std::min(double(windowW) / pictureW, double(windowH) / pictureH);
    // A scale of 1 or more is cut to a whole factor: 320 x 240 in 1000 x 700 gives min(3.125,
    // 2.92) = 2.92, then 2, so 640 x 480 at (180, 110).
    if (scale >= 1.0) scale = std::floor(scale);
    box.width = std::max(1, int(std::lround(pictureW * scale)));
    box.height = std::max(1, int(std::lround(pictureH * scale)));
    box.width = std::min(box.width, windowW);
    box.height = std::min(box.height, windowH);
    box.x = (windowW - box.width) / 2;
    box.y = (windowH - box.height) / 2;
    return box;
}

void Shell_LetterboxToPicture(const SLetterbox& box, int pictureW, int pictureH, float windowX, float windowY, float* x,
                              float* y) {
    *x = box.width > 0 ? (windowX - float(box.x)) * float(pictureW) / float(box.width) : 0.0f;
    *y = box.height > 0 ? (windowY - float(box.y)) * float(pictureH) / float(box.height) : 0.0f;
}
