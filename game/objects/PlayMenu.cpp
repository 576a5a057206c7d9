// The style choice before a run: a bending row of running previews that
// glides left and right, hard mode switched by pushing left past the first
// style once it is unlocked, and a confirmation that saves the choice, drops
// the chosen runner down the shaft behind a closing wipe and starts area 1.
#include "MenuCode.h"

using namespace gc;
using namespace game;

// Declares the scripts this file runs through Run, each reached as vnx_Script_ followed by its
// name.
GAME_SCRIPT(whompCreate);
GAME_SCRIPT(drawWhompText);
GAME_SCRIPT(loadForArea);
GAME_SCRIPT(styleInit);
GAME_SCRIPT(styleUpdate);
GAME_SCRIPT(emitMovingFx);
GAME_SCRIPT(scrSmokefxAngle);
GAME_SCRIPT(scrNextLevel);

namespace {

// Element i of one of the per-style arrays styleInit fills; undefined when unfilled.
SValue Style(CInstance* self, int32_t slot, double i) {
    SValue out;
    if (!menu::Cell(*I(self, slot), 0, int32_t(i), &out)) return SValue();
    return out;
}

// yall starts at -128 and eases to 0 in Draw, so the whole layout slides in. screenCenter_y is the
// view's middle, shifted by that offset.
void SetLayoutOrigin(CInstance* self, CInstance* other) {
    const double vx = ViewGet(self, other, kViewX);
    const double vy = ViewGet(self, other, kViewY) + Real(*I(self, var::yall));
    I(self, var::vx)->SetReal(vx);
    I(self, var::vy)->SetReal(vy);
    I(self, var::screenCenter_y)->SetReal(vy + Real(*G(var::g_cameraHeight)) / 2);
}

// The red copy one pixel lower is drawn first, so the white text covers it and reads as shadowed.
void ShadowedText(CInstance* self, CInstance* other, double x, double y, const SValue& text) {
    menu::Colour(self, other, menu::kRed);
    menu::Text(self, other, x, y + 1, text);
    menu::Colour(self, other, menu::kWhite);
    menu::Text(self, other, x, y, text);
}

}  // namespace

// The cursor starts on the saved style, and dithy at 80 is the opening wipe's start.
void vnx_Object_PlayMenu_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_PlayMenu_Create_0");
    *I(self, var::cursorAt) = *G(var::playStyle);
    I(self, var::dithy)->SetReal(80);
    I(self, var::smoothx)->SetReal(0);
    Run(vnx_Script_whompCreate, self, other);
    *I(self, var::loadingGroup) = Run(vnx_Script_loadForArea, self, other, {R(1)});

    trace.Line(3);
    I(self, var::xapart)->SetReal(48);
    I(self, var::plSpDescend)->SetReal(0);
    I(self, var::ysp)->SetReal(0);
    // The closing wipe starts at -320 and gains 10 a Draw after the choice. It reaches 320 after
    // 64 Draws, and from the next Draw on, scrNextLevel runs.
    I(self, var::vdithy)->SetReal(-320);
    I(self, var::hardApart)->SetReal(42);
    I(self, var::selected)->SetReal(0);
    I(self, var::yall)->SetReal(-128);
    // Styles 0 to 4: five previews.
    I(self, var::styleMax)->SetReal(4);
    I(self, var::runFrame)->SetReal(0);
    // runFrame advances a quarter frame per Draw, so the cursor's preview changes frame every 4
    // Draws.
    I(self, var::runSpeed)->SetReal(0.25);
    Run(vnx_Script_styleInit, self, other);

    trace.Line(5);
    // The layout's centre as well, so an input of the very first step, before
    // any Draw, places its effects where the first Draw will stand.
    SetLayoutOrigin(self, other);
    I(self, var::tiley)->SetReal(0);
    I(self, var::bordery)->SetReal(36);
    I(self, var::tileMaxy)->SetReal(36);
    *I(self, var::hardModeText) = menu::Text(self, other, "menuHardMode");
    *I(self, var::styleSelectText) = menu::Text(self, other, "menuStyleSelect");
    *I(self, var::lockedText) = menu::Text(self, other, "menuLocked");
}

void vnx_Object_PlayMenu_Step_1(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_PlayMenu_Step_1");
    // Once a style is chosen, input is ignored and Draw plays the fall.
    if (Truth(*I(self, var::selected))) return;
    SValue* cursor = I(self, var::cursorAt);
    SValue* smoothx = I(self, var::smoothx);
    const double styleMax = Real(*I(self, var::styleMax));

    trace.Line(2);
    if (Truth(*G(var::dRightPressed))) {
        // Moving plays one sound. A press at the last style instead nudges smoothx by 4, which
        // Draw's easing pulls back, so the row bumps. styleUpdate runs either way.
        if (Less(Real(*cursor), styleMax)) {
            cursor->SetReal(Real(*cursor) + 1);
            menu::Sound(self, other, sound::sfxUiStyle_Select_Backward);
        } else {
            smoothx->SetReal(Real(*smoothx) + 4);
            menu::Sound(self, other, sound::sfxUiStyle_Select_Forward);
        }
        Run(vnx_Script_styleUpdate, self, other, {*cursor});
    }

    trace.Line(3);
    if (Truth(*G(var::dLeftPressed))) {
        if (Greater(Real(*cursor), 0)) {
            cursor->SetReal(Real(*cursor) - 1);
            menu::Sound(self, other, sound::sfxUiStyle_Select_Backward);
        } else {
            smoothx->SetReal(Real(*smoothx) - 4);
            SValue* hard = G(var::hardMode);
            if (Truth(*G(var::hardUnlocked))) hard->SetReal(-Real(*hard));
            // The truthiness of hardMode after the press decides the feedback. Off stops any
            // activation sound still playing; on resets time and puffs smoke at the skull's
            // position (the same x and y Draw uses), already shifted by this press's -4 nudge.
            if (!Truth(*hard)) {
                const SValue activate = R(sound::sfxUiHard_Mode_Activate);
                if (Truth(Call(self, other, func::audio_is_playing, {activate})))
                    Call(self, other, func::audio_stop_sound, {activate});
                menu::Sound(self, other, sound::sfxUiStyle_Select_Forward);
            } else {
                I(self, var::time)->SetReal(0);
                menu::Sound(self, other, sound::sfxUiHard_Mode_Activate);
                const double x = Real(*I(self, var::vx)) + 80 - Real(*I(self, var::hardApart)) - Real(*smoothx);
                const double y = Real(*I(self, var::screenCenter_y)) - 14;
                Run(vnx_Script_scrSmokefxAngle, self, other, {R(x), R(y), R(6), R(2), R(180), R(90)});
            }
        }
        Run(vnx_Script_styleUpdate, self, other, {*cursor});
    }

    trace.Line(4);
    // Only an unlocked style can be chosen; a locked one takes the press silently.
    if (Truth(*G(var::dUp)) && !Less(Real(*G(var::styleUnlock)), Real(*cursor))) {
        *G(var::playStyle) = *cursor;
        const double vx = Real(*I(self, var::vx)), centre = Real(*I(self, var::screenCenter_y));
        Run(vnx_Script_emitMovingFx, self, other, {R(vx + 80), R(centre - 14), R(sprite::sprSuperFlash), R(0.7), R(0), R(0)});
        // selected stops Step's input and switches Draw to the falling runner and the closing
        // wipe. The style is saved under stats and hardMode under option.
        I(self, var::selected)->SetReal(1);
        menu::SaveReal(self, other, "stats", "style", *G(var::playStyle));
        menu::SaveReal(self, other, "option", "hardMode", *G(var::hardMode));
        menu::Sound(self, other, sound::sfxUiStyle_Select_Confirm);
    }
}

// Draw also advances the animation state (slide, glide, scroll, fall, wipes), so these move once
// per drawn frame.
void vnx_Object_PlayMenu_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_PlayMenu_Draw_0");
    SetLayoutOrigin(self, other);
    const double vx = Real(*I(self, var::vx));
    const double centre = Real(*I(self, var::screenCenter_y));

    trace.Line(2);
    // The layout closes a fifteenth of its way in per frame (seen from the next Draw on).
    SValue* yall = I(self, var::yall);
    if (!Equal(*yall, R(0))) {
        // Example: -128 becomes -119.47 on the first Draw. The offset snaps to 0 once it is within
        // 1, since a fifteenth would never reach it.
        yall->SetReal(Real(*yall) - Real(*yall) / 15);
        if (std::abs(Real(*yall)) < 1) yall->SetReal(0);
    }

    trace.Line(3);
    SValue* runFrame = I(self, var::runFrame);
    runFrame->SetReal(Real(*runFrame) + Real(*I(self, var::runSpeed)));
    const double titley = centre - 70;
    I(self, var::titley)->SetReal(titley);
    const double cursor = Real(*I(self, var::cursorAt));
    const double unlock = Real(*G(var::styleUnlock));

    if (!Truth(*I(self, var::selected))) {
        trace.Line(4);
        menu::HAlign(self, other, menu::kCentre);
        if (Truth(*G(var::hardMode)))
            Run(vnx_Script_drawWhompText, self, other, {R(vx + 80), R(titley - 13), *I(self, var::hardModeText), R(4), R(0.06)});
        ShadowedText(self, other, vx + 80, titley, *I(self, var::styleSelectText));

        trace.Line(5);
        // Reset to 48 on every Draw, whatever Create stored.
        const double xapart = 48;
        I(self, var::xapart)->SetReal(xapart);
        const double cursorx = cursor * xapart;
        I(self, var::cursorx)->SetReal(cursorx);
        SValue* smoothx = I(self, var::smoothx);
        if (!Equal(*smoothx, R(cursorx))) {
            // Closes a fifth of the gap each Draw. Moving from style 0 to 2 (cursorx 96), smoothx
            // goes 19.2, then 34.56, and so on, snapping once within 1. This is also what undoes
            // the end-of-row nudges.
            smoothx->SetReal(Real(*smoothx) + (cursorx - Real(*smoothx)) / 5);
            if (std::abs(cursorx - Real(*smoothx)) < 1) smoothx->SetReal(cursorx);
        }
        const double glide = Real(*smoothx);

        trace.Line(6);
        // The row bends upward away from the centre.
        const double styleMax = Real(*I(self, var::styleMax));
        SValue* i = I(self, var::i);
        for (i->SetReal(0); !Greater(Real(*i), styleMax); i->SetReal(Real(*i) + 1)) {
            const double n = Real(*i);
            // Once the glide settles (glide = cursor × 48), the cursor's style sits at vx + 80.
            // Neighbours rise by their squared distance over 200: 48 pixels away lifts 11.52, 96
            // lifts 46.08.
            const double drawx = vx + 80 + n * xapart - glide;
            const double drawy = centre - 14 - Real(Call(self, other, func::power, {R(drawx - (vx + 80)), R(2)})) / 200;
            I(self, var::drawx)->SetReal(drawx);
            I(self, var::drawy)->SetReal(drawy);
            // A style past styleUnlock shows the lock sprite, an unfilled cell is skipped, and
            // only the cursor's preview animates.
            const SValue preview = Less(unlock, n) ? R(sprite::sprLocked) : Style(self, var::styleRun, n);
            *I(self, var::prevSprite) = preview;
            if (preview.Kind() == VALUE_UNDEFINED) continue;
            const double frame = Equal(R(cursor), R(n)) ? Real(*runFrame) : 0;
            Call(self, other, func::draw_sprite, {preview, R(frame), R(drawx), R(drawy)});
        }

        trace.Line(7);
        // The first area's wall columns scroll up 6 pixels a frame, seamless over a tile.
        SValue wallSprite;
        SValue* tiley = I(self, var::tiley);
        // Rows are 16 pixels apart. With bordery and tileMaxy both 36, the first loop draws rows 0
        // to 36 at x 0 and 160, and the second adds row 36 only, at x 16 and 144.
        if (menu::Cell(*G(var::levelTile), 0, 1, &wallSprite)) {
            const double bordery = Real(*I(self, var::bordery)), tileMaxy = Real(*I(self, var::tileMaxy));
            for (i->SetReal(0); !Greater(Real(*i), bordery); i->SetReal(Real(*i) + 1)) {
                const double y = Real(*tiley) + 16 * Real(*i);
                Call(self, other, func::draw_sprite, {wallSprite, R(13), R(0), R(y)});
                Call(self, other, func::draw_sprite, {wallSprite, R(7), R(160), R(y)});
            }
            for (i->SetReal(bordery); !Greater(Real(*i), tileMaxy); i->SetReal(Real(*i) + 1)) {
                const double y = Real(*tiley) + 16 * Real(*i);
                Call(self, other, func::draw_sprite, {wallSprite, R(13), R(16), R(y)});
                Call(self, other, func::draw_sprite, {wallSprite, R(7), R(144), R(y)});
            }
        }
        // Runs even without a wall sprite. The offset stays in (-16, 0]: 0, -6, -12, then -18
        // wraps to -2.
        tiley->SetReal(Real(*tiley) - 6);
        if (!Greater(Real(*tiley), -16)) tiley->SetReal(Real(*tiley) + 16);

        trace.Line(8);
        // The skull sits hardApart (42) pixels left of style 0 and moves with the glide. Frame 1
        // shows while hardMode is truthy.
        if (Truth(*G(var::hardUnlocked))) {
            const double drawx = vx + 80 - Real(*I(self, var::hardApart)) - glide;
            I(self, var::drawx)->SetReal(drawx);
            I(self, var::drawy)->SetReal(centre - 14);
            I(self, var::imgindex)->SetReal(Truth(*G(var::hardMode)) ? 1 : 0);
            menu::Sprite(self, other, sprite::sprHardSkull, Real(*I(self, var::imgindex)), drawx, centre - 14);
        }

        trace.Line(9);
        // The right arrow shows while a style lies to the right. The left one is the same sprite
        // mirrored by an x scale of -1.
        if (Less(cursor, styleMax))
            Call(self, other, func::draw_sprite_ext,
                 {R(sprite::sprSelectArrow), R(0), R(vx + 96), R(centre - 10), R(1), R(1), R(0), R(menu::kWhite), R(1)});
        if (Greater(cursor, 0))
            Call(self, other, func::draw_sprite_ext,
                 {R(sprite::sprSelectArrow), R(0), R(vx + 64), R(centre - 10), R(-1), R(1), R(0), R(menu::kWhite), R(1)});

        trace.Line(10);
        const double texty = centre + 10;
        I(self, var::texty)->SetReal(texty);
        // A locked cursor shows only the locked text. Otherwise, a missing name or description
        // becomes an empty string, and the description goes 22 pixels below the name.
        if (Less(unlock, cursor)) {
            ShadowedText(self, other, vx + 80, texty, *I(self, var::lockedText));
        } else {
            SValue name = Style(self, var::styleName, cursor), desc = Style(self, var::styleDesc, cursor);
            if (name.Kind() == VALUE_UNDEFINED) name = menu::S("");
            if (desc.Kind() == VALUE_UNDEFINED) desc = menu::S("");
            ShadowedText(self, other, vx + 80, texty, name);
            menu::HAlign(self, other, menu::kCentre);
            menu::VAlign(self, other, 0);
            menu::BorderText(self, other, vx + 80, texty + 22, desc);
        }
    } else {
        trace.Line(11);
        // The chosen runner keeps running while it falls down the shaft.
        const double drawy = centre - 14;
        I(self, var::drawy)->SetReal(drawy);
        const SValue run = Style(self, var::styleRun, cursor);
        SValue* fall = I(self, var::plSpDescend);
        // The runner is drawn before the update, so the first fall Draw is at offset 0. After n
        // Draws the fall is 0.05 × n(n+1)/2, for example 10.5 pixels after 20.
        if (run.Kind() != VALUE_UNDEFINED)
            Call(self, other, func::draw_sprite, {run, *runFrame, R(vx + 80), R(drawy + Real(*fall))});
        SValue* ysp = I(self, var::ysp);
        ysp->SetReal(Real(*ysp) + 0.05);
        fall->SetReal(Real(*fall) + Real(*ysp));
    }

    trace.Line(12);
    // The opening wipe moves down and out; the closing one comes down after a choice.
    SValue* dithy = I(self, var::dithy);
    // The opening wipe moves 16 pixels a Draw in both branches and is never stopped.
    dithy->SetReal(Real(*dithy) + 16);
    menu::Sprite(self, other, sprite::sprEnterDither, 0, vx + 80, Real(*dithy));
    if (!Truth(*I(self, var::selected))) return;
    SValue* vdithy = I(self, var::vdithy);
    if (Less(Real(*vdithy), 320)) vdithy->SetReal(Real(*vdithy) + 10);
    else Run(vnx_Script_scrNextLevel, self, other, {R(1)});
    menu::Sprite(self, other, sprite::sprVertDither, 0, vx + 80, Real(*vdithy));
}
