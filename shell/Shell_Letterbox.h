// Where a fixed-size picture goes in a window of any size: as large as fits
// with its aspect kept, by a whole factor whenever at least one fits (pixels
// stay square and sharp), centred, with bars on the sides left over.
#pragma once

struct SLetterbox {
    int x = 0, y = 0;           // the picture's top-left corner in the window (y down)
    int width = 0, height = 0;  // its size in the window
};

// The picture's place in a window of windowW x windowH; empty when either has no area.
SLetterbox Shell_Letterbox(int pictureW, int pictureH, int windowW, int windowH);

// A window point (y down) in the picture's own pixels; points on the bars
// fall outside 0..picture size.
void Shell_LetterboxToPicture(const SLetterbox& box, int pictureW, int pictureH, float windowX, float windowY, float* x,
                              float* y);
