// Animation states: tracks of looping animations, mixes between the animation
// a track played and the one set after it, and the timelines that pose a
// skeleton at a time.
#include <algorithm>
#include <cmath>

#include "Animation/Animation_Kit.h"

namespace {

// Tracks beyond this are refused: a script's track number must not make the
// state allocate without bound.
constexpr int kMaxTracks = 1024;
// A step spanning more loops than this fires each keyed event this many times at most.
constexpr int kMaxLoopsPerStep = 64;

// Frees the entry and every entry down its mixingFrom chain; the next link is read before each
// delete. Null frees nothing.
void DisposeEntry(spTrackEntry* e) {
    while (e) {
        spTrackEntry* from = e->mixingFrom;
        delete e;
        e = from;
    }
}

// Index of the last key at or before time; -1 before the first key.
int KeyAt(const std::vector<float>& frames, float time) {
    // Needs frames sorted ascending: with keys {0, 0.5, 1}, time 0.5 gives 1, time 1.7 gives 2 and
    // time -1 gives -1.
    const auto it = std::upper_bound(frames.begin(), frames.end(), time);
    return int(it - frames.begin()) - 1;
}

// The interpolated values of a numeric timeline at time (the first key's before it).
void ValuesAt(const spTimeline& t, float time, float* out) {
    // Key k's values sit at k * width. Before the first key, at or past the last, or exactly on a
    // key, that key's row is copied; between keys it blends linearly, so keys at 1 and 3 holding
    // 10 and 20 give 15 at time 2. The timeline needs at least one key.
    const int w = t.width;
    const int k = std::max(0, KeyAt(t.frames, time));
    const float* a = &t.values[size_t(k) * size_t(w)];
    if (size_t(k) + 1 >= t.frames.size() || time <= t.frames[size_t(k)]) {
        for (int i = 0; i < w; ++i) out[i] = a[i];
        return;
    }
    const float* b = a + w;
    const float t0 = t.frames[size_t(k)], t1 = t.frames[size_t(k) + 1];
    const float p = t1 > t0 ? (time - t0) / (t1 - t0) : 0;
    for (int i = 0; i < w; ++i) out[i] = a[i] + (b[i] - a[i]) * p;
}

// Alpha 0 keeps current, 1 reaches target.
float Mix(float current, float target, float alpha) { return current + (target - current) * alpha; }

// Wraps the difference into [-180, 180) so the blend turns the shorter way: from 350 to 10, r =
// -340 becomes 20, and alpha 0.5 gives 360.
float MixAngle(float current, float target, float alpha) {
    float r = target - current;
    r -= 360.0f * std::floor((r + 180.0f) / 360.0f);  // the short way round
    return current + r * alpha;
}

// Rotation, translation and shear add the keyed values to the bone's setup pose and scale
// multiplies it, then alpha blends from the bone's current value. Colour blends toward the keyed
// values themselves. Attachment, deform and draw-order keys are set outright, ignoring alpha.
void ApplyTimeline(const spTimeline& t, spSkeleton* sk, float time, float alpha) {
    if (t.frames.empty()) return;
    switch (t.type) {
    case SP_TIMELINE_ROTATE:
    case SP_TIMELINE_TRANSLATE:
    case SP_TIMELINE_SCALE:
    case SP_TIMELINE_SHEAR: {
        // A negative target becomes a huge size_t, so this check refuses it too.
        if (size_t(t.target) >= sk->bones.size()) return;
        spBone* b = sk->bones[size_t(t.target)];
        const spBoneData* d = b->data;
        float v[2] = {0, 0};
        ValuesAt(t, time, v);
        if (t.type == SP_TIMELINE_ROTATE) b->rotation = MixAngle(b->rotation, d->rotation + v[0], alpha);
        else if (t.type == SP_TIMELINE_TRANSLATE) b->x = Mix(b->x, d->x + v[0], alpha), b->y = Mix(b->y, d->y + v[1], alpha);
        else if (t.type == SP_TIMELINE_SCALE) b->scaleX = Mix(b->scaleX, d->scaleX * v[0], alpha), b->scaleY = Mix(b->scaleY, d->scaleY * v[1], alpha);
        else b->shearX = Mix(b->shearX, d->shearX + v[0], alpha), b->shearY = Mix(b->shearY, d->shearY + v[1], alpha);
        break;
    }
    case SP_TIMELINE_COLOR: {
        if (size_t(t.target) >= sk->slots.size()) return;
        spSlot* s = sk->slots[size_t(t.target)];
        float v[4];
        ValuesAt(t, time, v);
        spColor c{Mix(s->color.r, v[0], alpha), Mix(s->color.g, v[1], alpha), Mix(s->color.b, v[2], alpha), Mix(s->color.a, v[3], alpha)};
        spColor_clamp(&c);
        s->color = c;
        break;
    }
    case SP_TIMELINE_ATTACHMENT: {
        const int k = KeyAt(t.frames, time);
        // Before the first key the attachment is left alone; a key without a name clears it.
        if (k < 0 || size_t(t.target) >= sk->slots.size()) return;
        spSlot* s = sk->slots[size_t(t.target)];
        spSlot_setAttachment(s, t.hasName[size_t(k)] ? spSkeleton_getAttachmentForSlotIndex(sk, t.target, t.names[size_t(k)].c_str()) : nullptr);
        break;
    }
    case SP_TIMELINE_DEFORM: {
        if (size_t(t.target) >= sk->slots.size()) return;
        spSlot* s = sk->slots[size_t(t.target)];
        // Deform keys apply only while the slot shows the attachment they were keyed for.
        if (s->attachment != t.attachment) return;
        s->deform.resize(size_t(t.width));
        ValuesAt(t, time, s->deform.data());
        break;
    }
    case SP_TIMELINE_DRAWORDER: {
        const int k = KeyAt(t.frames, time);
        if (k < 0) return;
        const std::vector<int>& order = t.orders[size_t(k)];
        if (order.empty() || order.size() != sk->slots.size()) {
            sk->drawOrder = sk->slots;
            return;
        }
        for (size_t i = 0; i < order.size(); ++i) sk->drawOrder[i] = sk->slots[size_t(order[i])];
        break;
    }
    case SP_TIMELINE_EVENT:
        break;
    }
}

// Events keyed in (last, time] of the animation's own clock, looping when the
// entry loops; each is queued with the entry's track.
struct SPendingEvent {
    int track;
    spAnimation* animation;
    spEvent event;
};

void CollectEvents(const spTrackEntry* e, std::vector<SPendingEvent>& out) {
    const spAnimation* anim = e->animation;
    const float last = e->trackLast, now = e->trackTime, d = anim->duration;
    if (!(now > last)) return;  // only a forward step fires events
    for (const spTimeline& t : anim->timelines) {
        if (t.type != SP_TIMELINE_EVENT) continue;
        if (!e->loop || d <= 0) {
            const float end = e->loop ? now : std::min(now, d);
            for (const spEvent& ev : t.events)
                if (ev.time > last && ev.time <= end) out.push_back({e->trackIndex, e->animation, ev});
            continue;
        }
        const double first = std::max(0.0, std::floor(double(last) / d)), lastLoop = std::floor(double(now) / d);
        int loops = 0;
        for (double c = first; c <= lastLoop && loops < kMaxLoopsPerStep; c += 1, ++loops) {
            const double base = c * d;
            for (const spEvent& ev : t.events) {
                const double at = base + ev.time;
                // An event keyed on the last instant belongs to the loop it ends, not the next one's start.
                if (ev.time >= d && c > first) continue;
                if (at > last && at <= now) out.push_back({e->trackIndex, e->animation, ev});
            }
        }
    }
}

// Looping wraps into [0, duration): with duration 2, both 5.5 and -0.5 give 1.5, since a negative
// fmod result gets d added. Otherwise the time holds at 0 or the duration; a zero-length animation
// gets the raw time.
float AnimationTime(const spTrackEntry* e) {
    const float d = e->animation->duration;
    if (d <= 0) return e->trackTime;
    if (e->loop) {
        const float t = std::fmod(e->trackTime, d);
        return t < 0 ? t + d : t;
    }
    return std::min(std::max(e->trackTime, 0.0f), d);
}

void ApplyAnimation(const spAnimation* anim, spSkeleton* sk, float time, float alpha) {
    for (const spTimeline& t : anim->timelines) ApplyTimeline(t, sk, time, alpha);
}

}  // namespace

spAnimationStateData* spAnimationStateData_create(spSkeletonData* data) {
    spAnimationStateData* d = new spAnimationStateData;
    d->skeletonData = data;
    return d;
}

void spAnimationStateData_dispose(spAnimationStateData* d) { delete d; }

// Pairs are ordered, so A to B and B to A differ; setting a pair again overwrites its duration.
// Null arguments are ignored.
void spAnimationStateData_setMix(spAnimationStateData* d, const spAnimation* from, const spAnimation* to, float duration) {
    if (!d || !from || !to) return;
    for (auto& m : d->mixes)
        if (m.from == from && m.to == to) {
            m.duration = duration;
            return;
        }
    d->mixes.push_back({from, to, duration});
}

// If either lookup yields null, setMix ignores the call.
void spAnimationStateData_setMixByName(spAnimationStateData* d, const char* from, const char* to, float duration) {
    if (!d) return;
    spAnimationStateData_setMix(d, spSkeletonData_findAnimation(d->skeletonData, from), spSkeletonData_findAnimation(d->skeletonData, to),
                                duration);
}

// An unset pair gets the default mix; no data gives 0, which setAnimation treats as a cut with no
// crossfade.
float spAnimationStateData_getMix(const spAnimationStateData* d, const spAnimation* from, const spAnimation* to) {
    if (!d) return 0;
    for (const auto& m : d->mixes)
        if (m.from == from && m.to == to) return m.duration;
    return d->defaultMix;
}

spAnimationState* spAnimationState_create(spAnimationStateData* data) {
    if (!data) return nullptr;
    spAnimationState* s = new spAnimationState;
    s->data = data;
    return s;
}

void spAnimationState_dispose(spAnimationState* s) {
    if (!s) return;
    for (spTrackEntry* e : s->tracks) DisposeEntry(e);
    delete s;
}

spTrackEntry* spAnimationState_getCurrent(const spAnimationState* s, int track) {
    if (!s || track < 0 || track >= s->tracksCount()) return nullptr;
    return s->tracks[size_t(track)];
}

// Tracks grow with null slots, so setting track 3 on an empty state leaves tracks 0 to 2 null.
// With a positive mix the old entry keeps playing from its own time as mixingFrom; otherwise it is
// freed at once. The state owns the returned entry, which a later setAnimation or clearTrack on
// the track, update ending a newer mix, or dispose frees.
spTrackEntry* spAnimationState_setAnimation(spAnimationState* s, int track, spAnimation* animation, int loop) {
    if (!s || !animation || track < 0 || track >= kMaxTracks) return nullptr;
    if (track >= s->tracksCount()) s->tracks.resize(size_t(track) + 1, nullptr);
    spTrackEntry* old = s->tracks[size_t(track)];
    spTrackEntry* e = new spTrackEntry;
    e->trackIndex = track;
    e->animation = animation;
    e->loop = loop != 0;
    if (old) {
        const float mix = spAnimationStateData_getMix(s->data, old->animation, animation);
        if (mix > 0) {
            // Only the entry being left fades out; anything it was still mixing from goes.
            DisposeEntry(old->mixingFrom);
            old->mixingFrom = nullptr;
            e->mixingFrom = old;
            e->mixDuration = mix;
        } else {
            DisposeEntry(old);
        }
    }
    s->tracks[size_t(track)] = e;
    return e;
}

// The track vector does not shrink, so track numbers stay put.
void spAnimationState_clearTrack(spAnimationState* s, int track) {
    if (!s || track < 0 || track >= s->tracksCount()) return;
    DisposeEntry(s->tracks[size_t(track)]);
    s->tracks[size_t(track)] = nullptr;
}

// A NaN or infinite delta is ignored, since it would spread into every later time. trackLast is
// left for apply, so events since the last apply still fire. With a 0.25 mix and steps of 0.1, the
// outgoing entry is freed on the third update.
void spAnimationState_update(spAnimationState* s, float delta) {
    if (!s || !std::isfinite(delta)) return;
    for (spTrackEntry* e : s->tracks) {
        if (!e) continue;
        e->trackTime += delta;
        if (e->mixingFrom) {
            e->mixingFrom->trackTime += delta;
            e->mixTime += delta;
            if (e->mixTime >= e->mixDuration) {
                DisposeEntry(e->mixingFrom);
                e->mixingFrom = nullptr;
            }
        }
    }
}

// Tracks apply in index order, so higher tracks blend over lower ones. In a mix the outgoing
// animation goes on at full weight and the new one over it at mixTime / mixDuration: 0.1 into a
// 0.4 mix gives alpha 0.25. The outgoing entry's events are skipped; only its trackLast moves.
void spAnimationState_apply(spAnimationState* s, spSkeleton* sk) {
    if (!s || !sk) return;
    std::vector<SPendingEvent> pending;
    for (spTrackEntry* e : s->tracks) {
        if (!e || !e->animation) continue;
        float alpha = 1;
        if (e->mixingFrom && e->mixDuration > 0) {
            ApplyAnimation(e->mixingFrom->animation, sk, AnimationTime(e->mixingFrom), 1);
            e->mixingFrom->trackLast = e->mixingFrom->trackTime;
            alpha = std::min(1.0f, std::max(0.0f, e->mixTime / e->mixDuration));
        }
        ApplyAnimation(e->animation, sk, AnimationTime(e), alpha);
        CollectEvents(e, pending);
        // The next apply's window starts here, so no stretch of time fires its events twice.
        e->trackLast = e->trackTime;
    }
    // Listeners run scripts that may change the tracks: they are called only
    // once every track is applied, with a copy of the entry's identity.
    for (SPendingEvent& p : pending) {
        // Checked per event, so a listener that clears the listener stops the rest.
        if (!s->listener) break;
        // The listener gets a stack entry that lives only for the call.
        spTrackEntry entry;
        entry.trackIndex = p.track;
        entry.animation = p.animation;
        s->listener(s, SP_ANIMATION_EVENT, &entry, &p.event);
    }
}
