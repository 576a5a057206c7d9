/*
 * Records an animated GIF of the screen over the first frames of a run, driven by the shell's
 * frame hook. FrameGif_Start resets the single recording state and remembers the path, the shell
 * and the frame count. Each even frame is read back from the shell's screen framebuffer, reduced
 * to half size, and handed to the runner's GIF recording. The file is written on the last even
 * frame within the count. FrameGif_Finish then reports whether the file was written and clears the
 * state.
 */
#include "Shell_FrameGif.h"

#include <GLES2/gl2.h>

#include <vector>

#include "Function/Function_GifFrames.h"
#include "Shell.h"

namespace {

// One recording at a time; `id` is -1 until the runner's recording opens and again after the file
// is written, and `failed` stops every later capture.
struct SFrameGif {
    std::string path;
    const SShell* shell = nullptr;
    int64_t frames = 0;
    int32_t id = -1;
    int32_t width = 0, height = 0;
    bool failed = false;
    bool written = false;
};
SFrameGif s_gif;

// Two game frames at 60 a second: 3.33 hundredths, shown as 3 and 4 in turn
// so the animation keeps the game's pace.
int32_t Delay(int64_t frame) { return (frame / 2) % 3 == 0 ? 4 : 3; }

}  // namespace

bool FrameGif_Start(const std::string& path, int64_t frames, const SShell& shell) {
    // Clears any earlier recording, so a failed or unfinished one does not leak into this one.
    s_gif = SFrameGif{};
    s_gif.path = path;
    s_gif.shell = &shell;
    s_gif.frames = frames;
    return !path.empty() && frames > 0;
}

void FrameGif_Frame(int64_t frame) {
    // Only even frames up to `frames` are taken; with 9 frames that is 2, 4, 6 and 8.
    if (s_gif.path.empty() || s_gif.failed || frame > s_gif.frames || frame % 2 != 0) return;
    const SShellFrameState& state = Shell_FrameState();
    const int w = state.backbufferWidth, h = state.backbufferHeight;
    if (w < 2 || h < 2) return;
    // The GIF's size is fixed by the backbuffer size at the first captured frame.
    if (s_gif.id < 0) {
        s_gif.width = w / 2;
        s_gif.height = h / 2;
        s_gif.id = Gif_OpenRecording(s_gif.width, s_gif.height);
        if (s_gif.id < 0) {
            s_gif.failed = true;
            return;
        }
    }
    std::vector<uint32_t> screen(size_t(w) * size_t(h));
    GLint bound = 0;
    // The caller's framebuffer binding is restored after the read, so the frame's own drawing
    // state is left as it was.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, s_gif.shell->ScreenFramebuffer());
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, screen.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    // GL rows run bottom up; every second pixel of every second row.
    std::vector<uint32_t> half(size_t(s_gif.width) * size_t(s_gif.height));
    for (int32_t y = 0; y < s_gif.height; ++y) {
        // Output row y comes from GL row h-1-2y, which flips the image top side up while it takes
        // every second row.
        const uint32_t* row = &screen[size_t(h - 1 - 2 * y) * size_t(w)];
        for (int32_t x = 0; x < s_gif.width && 2 * x < w; ++x) half[size_t(y) * size_t(s_gif.width) + size_t(x)] = row[2 * x];
    }
    if (!Gif_AddPixels(s_gif.id, half.data(), s_gif.width, s_gif.height, Delay(frame))) s_gif.failed = true;
    // Written while the runner still holds the recording's buffers.
    if (frame + 1 >= s_gif.frames && !s_gif.failed) {
        s_gif.written = Gif_SaveFile(s_gif.id, s_gif.path.c_str());
        s_gif.failed = !s_gif.written;
        s_gif.id = -1;
    }
}

bool FrameGif_Finish() {
    // With no recording started, finishing counts as success.
    if (s_gif.path.empty()) return true;
    const bool ok = s_gif.written;
    s_gif = SFrameGif{};
    return ok;
}
