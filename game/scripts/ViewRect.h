// View 0's rectangle as the view scripts read it. ViewGet asks afresh for one
// property, for a test that may run after another script has moved the view.
// ViewRect serves one routine that reads several edges with nothing moving the
// view in between: the view's camera is looked up once, each edge is asked of
// it at most once and only when first needed, and the answers are the ones
// ViewGet would give.
#pragma once
#include "GameCode.h"

GAME_SCRIPT(scrInView);

namespace gc {

enum ViewProperty { kViewX = 0, kViewY = 1, kViewWidth = 2, kViewHeight = 3 };

inline double ViewGet(CInstance* self, CInstance* other, ViewProperty property) {
    return Real(Run(vnx_Script___view_get, self, other, {R(property), R(0)}));
}

class ViewRect {
public:
    ViewRect(CInstance* self, CInstance* other) : m_self(self), m_other(other) {}
    double X() { return Edge(kViewX); }
    double Y() { return Edge(kViewY); }
    double Width() { return Edge(kViewWidth); }
    double Height() { return Edge(kViewHeight); }

private:
    double Edge(ViewProperty property) {
        static constexpr int32_t kGetters[4] = {game::func::camera_get_view_x, game::func::camera_get_view_y,
                                                game::func::camera_get_view_width, game::func::camera_get_view_height};
        const uint32_t bit = 1u << property;
        if (!(m_read & bit)) {
            // view_camera[0] is what view_get_camera(0) answers, without a call.
            if (!m_read) m_camera = BuiltinGet(m_self, game::builtin::view_camera, 0);
            m_edges[property] = Real(Call(m_self, m_other, kGetters[property], {m_camera}));
            m_read |= bit;
        }
        return m_edges[property];
    }

    CInstance* m_self;
    CInstance* m_other;
    SValue m_camera;
    double m_edges[4] = {};
    uint32_t m_read = 0;
};

// The test of scrInView on a rectangle its caller holds: true when the caller
// lies inside the view shrunk across by marginx on both sides, with its top
// moved down by marginyTop and its bottom down by marginyBottom. The margins
// are stored on the caller first, as the script does; the routine is traced
// under the script's name wherever it runs.
inline bool InView(CInstance* self, ViewRect& view, const SValue& marginx, const SValue& marginyTop, const SValue& marginyBottom) {
    using namespace game;
    Trace trace("vnx_Script_scrInView");
    SValue* const cells[3] = {I(self, var::marginx), I(self, var::marginyTop), I(self, var::marginyBottom)};
    *cells[0] = marginx;
    *cells[1] = marginyTop;
    *cells[2] = marginyBottom;
    const double left = Real(*cells[0]);
    const double x = Real(BuiltinGet(self, builtin::x));
    const double y = Real(BuiltinGet(self, builtin::y));
    if (!Greater(x, view.X() + left)) return false;
    if (!Less(x, view.X() + view.Width() - left)) return false;
    if (!Greater(y, view.Y() + Real(*cells[1]))) return false;
    return Less(y, view.Y() + view.Height() + Real(*cells[2]));
}

}  // namespace gc
