// A with-statement over every instance of a target: the body runs with each as self.
#pragma once
#include "GameCode.h"

namespace gc {

template <typename Body>
void WithEach(CInstance* self, CInstance* other, int32_t target, Body body) {
    CInstance* s = self;
    CInstance* o = other;
    SWithIterator with;
    if (with.Begin(&s, &o, target) > 0) {
        do body(s, o);
        while (with.Next(&s, &o));
    }
    with.End(&s, &o);
}

}  // namespace gc
