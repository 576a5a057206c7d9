// The off-screen context draws many small frames, each cleared in pieces and
// read back, the way a headless run and the pixel tests use it. With
// rasteriser threads of its own, the software rasteriser lets the drawing
// thread free a frame's fence while the thread that finished the frame is
// still unlocking it, a write into freed memory that damaged the heap now and
// then under load. The sanitized half of the test script also runs this file
// under the thread sanitizer, which reports that race at once.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Graphics/Graphics_HeadlessGL.h"

namespace {

// LP_NUM_THREADS unset for the test's span, then as it was.
class NoUserThreadCount {
public:
    NoUserThreadCount() {
        const char* before = getenv("LP_NUM_THREADS");
        m_had = before != nullptr;
        if (m_had) m_value = before;
        unsetenv("LP_NUM_THREADS");
    }
    ~NoUserThreadCount() {
        if (m_had) setenv("LP_NUM_THREADS", m_value.c_str(), 1);
        else unsetenv("LP_NUM_THREADS");
    }
    NoUserThreadCount(const NoUserThreadCount&) = delete;
    NoUserThreadCount& operator=(const NoUserThreadCount&) = delete;

private:
    bool m_had = false;
    std::string m_value;
};

uint32_t ReadPixel(int x, int y) {
    uint8_t rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return uint32_t(rgba[0]) | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]) << 16 | uint32_t(rgba[3]) << 24;
}

}  // namespace

TEST(HeadlessRasteriser, ManyFramesClearedInPiecesAndReadBackDrawRightWithNoRasteriserThread) {
    NoUserThreadCount unset;
    CHeadlessContext context;
    ASSERT_TRUE(context.Open(320, 568));
    const char* threads = getenv("LP_NUM_THREADS");
    EXPECT_STREQ(threads ? threads : "(unset)", "0");
    glEnable(GL_SCISSOR_TEST);
    uint32_t wrong = 0;
    for (int frame = 0; frame < 200; ++frame) {
        // A few pieces a frame, each its own scene for the rasteriser; the
        // read at the end waits for the frame, as a frame's end does.
        for (int piece = 0; piece < 4; ++piece) {
            glScissor(piece * 80, 0, 80, 568);
            glClearColor(float((frame + piece) % 2), float(piece % 2), 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glFlush();
        }
        const uint32_t expected = ((frame + 3) % 2 ? 0xFFu : 0u) | 0xFF00u | 0xFF000000u;
        if (ReadPixel(300, 10) != expected) ++wrong;
    }
    glDisable(GL_SCISSOR_TEST);
    EXPECT_EQ(wrong, 0u);
    context.Close();
    EXPECT_EQ(getenv("LP_NUM_THREADS"), nullptr) << "the choice is taken back on closing";
}
