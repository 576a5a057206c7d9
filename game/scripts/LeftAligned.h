// Texts laid out by their own left edge: a typed title puts each letter at a
// fixed step from the first, and a centred text's left edge is its middle
// less half its measured width. Such a layout holds only in left-aligned text,
// while the alignment is whatever an earlier draw of the frame left (the
// player's draw leaves it centred). The bracket draws left-aligned for its
// life and puts back the alignment it found, so nothing drawn after it moves.
#pragma once
#include "GameCode.h"

namespace gc {

class LeftAligned {
public:
    LeftAligned(CInstance* self, CInstance* other) : m_self(self), m_other(other) {
        m_found = Call(self, other, game::func::draw_get_halign);
        Call(self, other, game::func::draw_set_halign, {R(0)});
    }
    ~LeftAligned() { Call(m_self, m_other, game::func::draw_set_halign, {m_found}); }
    LeftAligned(const LeftAligned&) = delete;
    LeftAligned& operator=(const LeftAligned&) = delete;

private:
    CInstance* m_self;
    CInstance* m_other;
    SValue m_found;
};

}  // namespace gc
