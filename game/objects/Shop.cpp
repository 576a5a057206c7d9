// The shop side room: the counter lays out the furniture, keeper and the
// three items for sale with their prices; it fades its music in while time
// is stopped near it, opens a conversation when the player presses up at the
// counter, runs the buy list (three slots and a back position), makes the
// keeper react and speak, and draws the item panel and the cursor.
#include <algorithm>
#include <utility>

#include "../scripts/ViewRect.h"
#include "Code/Code_Convert.h"
#include "PickupCode.h"

using namespace gc;
using namespace game;

GAME_SCRIPT(scrGainUg);
GAME_SCRIPT(scrShopAssignText);
GAME_SCRIPT(scrCheckThisSignStep);
GAME_SCRIPT(scrCheckThisDraw);
GAME_SCRIPT(scrRisingTextShop);
GAME_SCRIPT(scrDrawBorderTextBlack);
GAME_SCRIPT(scrDrawBorderTextRed);

namespace {

// saleUg and ug are flat tables indexed by row * 32000 + column. In saleUg, column 0 of slots 1 to
// 3 holds the item id and column 1 the stock left.
constexpr int32_t kRow = 32000;
constexpr double kCentre = 1;  // fa_center and fa_middle

// keeper holds the keeper instance created in Create.
SValue Keeper(CInstance* self) { return *I(self, var::keeper); }
void OnKeeper(CInstance* self, int32_t slot, double value) { SetOn(Keeper(self), slot, R(value)); }
void KeeperReacts(CInstance* self, int32_t slot) {
    OnKeeper(self, slot, 1);
    // The flag is set and the keeper's animation restarts from frame 0.
    With(self, self, Real(Keeper(self)), [](CInstance* keeper) { BSet(keeper, builtin::image_index, 0); });
}

// A line of the keeper: the rising text over his head and his voice.
void Say(CInstance* self, CInstance* other, const SValue& text, int32_t voice) {
    // The text rises from msgx, 18 pixels above the keeper's y.
    const double keeperY = Real(BuiltinOn(Real(Keeper(self)), builtin::y));
    Run(vnx_Script_scrRisingTextShop, self, other, {*I(self, var::msgx), R(keeperY - 18), text});
    PlaySoundOL(self, R(voice), 90, 0, 1, "merchant");
}
void Voice(CInstance* self, int32_t voice) { PlaySoundOL(self, R(voice), 90, 0, 1, "merchant"); }
void Ui(CInstance* self, int32_t sound, double priority = 90) { PlaySoundOL(self, R(sound), priority, 0, 1, "UI"); }

SValue Slot(CInstance* self, int32_t slot, int32_t column) { return At(I(self, var::saleUg), slot * kRow + column); }
// Cursor clamps cursorAt to 0..3, where 0 is Back and 1 to 3 are the slots.
int32_t Cursor(CInstance* self) { return std::clamp(Real_TruncToInt32(V(self, var::cursorAt)), 0, 3); }

void Leave(CInstance* self, CInstance* other) {
    // exitShop is acted on at the end of Body. After a purchase (thank set), the keeper thanks the
    // player and says goodbye once; otherwise only the back sound plays.
    Set(self, var::exitShop, 1);
    if (T(self, var::thank)) {
        Say(self, other, *I(self, var::logThank), sound::sfxSkThank);
        Set(self, var::thank, 0);
        KeeperReacts(self, var::goodbye);
    } else {
        Ui(self, sound::sfxShopBack);
    }
}

void Confirm(CInstance* self, CInstance* other) {
    const int32_t at = Cursor(self);
    if (at == 0) {
        Leave(self, other);
    } else if (Greater(Real(Slot(self, at, 1)), 0)) {
        const double price = Real(At(I(self, var::itemPrice), at));
        if (Less(GV(var::currency), price)) {
            Say(self, other, *I(self, var::logPoor), sound::sfxSkTooPoor);
            KeeperReacts(self, var::confused);
        } else {
            Set(self, var::thank, 1);
            SetAt(I(self, var::saleUg), at * kRow + 1, R(Real(Slot(self, at, 1)) - 1));
            Run(vnx_Script_scrGainUg, self, other, {Slot(self, at, 0)});
            GSet(var::currency, GV(var::currency) - price);
            if (Same(Real(Slot(self, at, 1)), 0))
                With(self, other, Real(At(I(self, var::casedItem), at)), [&](CInstance* item) { Call(item, self, func::instance_destroy); });
            KeeperReacts(self, var::thankful);
            Say(self, other, *I(self, var::logMaido), sound::sfxSkThankCheerful);
            Ui(self, sound::sfxShopBuyBtry, 50);
        }
    } else {
        // A sold-out slot gets one of three random confused replies.
        const double variant = Real(Call(self, other, func::choose, {R(1), R(2), R(3)}));
        if (Same(variant, 1)) Say(self, other, SValue::String("?"), sound::sfxSkQuestionmark);
        else if (Same(variant, 2)) Say(self, other, *I(self, var::logWhat), sound::sfxSkWhat);
        else Say(self, other, *I(self, var::logHuh), sound::sfxSkHuh);
        KeeperReacts(self, var::confused);
    }
    // padCancel is cleared so that the cancel check after Confirm in Body cannot also leave on the
    // same step.
    GSet(var::padCancel, 0);
}

void Music(CInstance* self, CInstance* other) {
    const SValue radio = *I(self, var::radio);
    // Music only plays while pTimeStop holds and the player is alive. shopBgm latches once the
    // player comes within 160 pixels.
    if (GT(var::pTimeStop)) {
        if (GT(var::death)) return;
        if (!T(self, var::shopBgm)) {
            const double distance = Real(Call(self, other, func::point_distance,
                                              {BuiltinGet(self, builtin::x), BuiltinGet(self, builtin::y), *G(var::plx), *G(var::ply)}));
            if (Less(distance, 160)) Set(self, var::shopBgm, 1);
        }
        if (!T(self, var::shopBgm)) return;
        const bool seen = Truth(Run(vnx_Script_scrInView, self, other, {R(0), R(0), R(0)}));
        // The gain fades over 100 ms to 1 when the shop is in view and to 0.3 otherwise. noBgm
        // overrides this to 0.
        Call(self, other, func::audio_sound_gain, {radio, R(seen ? 1 : 0.3), R(100)});
        if (GT(var::noBgm)) Call(self, other, func::audio_sound_gain, {radio, R(0), R(100)});
        else if (Truth(Call(self, other, func::audio_is_paused, {radio}))) Call(self, other, func::audio_resume_sound, {radio});
    } else if (T(self, var::shopBgm)) {
        // When time resumes, the track is muted at once and the latch is cleared, so the player
        // must come near again.
        Call(self, other, func::audio_sound_gain, {radio, R(0), R(0)});
        Set(self, var::shopBgm, 0);
    }
}

void Body(CInstance* self, CInstance* other) {
    Music(self, other);
    if (!T(self, var::speaking) && Meets(self, V(self, var::xx), V(self, var::yy), object::objPlayer_n) && GT(var::interactable) &&
        GT(var::dUp)) {
        // The player is turned to face the counter: if they stand right of xx they face left (-1).
        const double facing = Greater(GV(var::plx), V(self, var::xx)) ? -1 : 1;
        With(self, other, double(object::objPlayer_n), [&](CInstance* player) { BSet(player, builtin::image_xscale, facing); });
        Set(self, var::speaking, 1);
        Set(self, var::active, 1);
        GSet(var::noControl, 1);
        // The cursor opens on slot 1 rather than Back.
        Set(self, var::cursorAt, 1);
        OnKeeper(self, var::thankful, 0);
        OnKeeper(self, var::goodbye, 0);
        Set(self, var::menuState, 1);
        const double variant = Real(Call(self, other, func::choose, {R(1), R(2), R(3)}));
        if (Same(variant, 1)) Say(self, other, *I(self, var::logWelcome), sound::sfxSkWelcome);
        else if (Same(variant, 2)) Say(self, other, *I(self, var::logHello), sound::sfxSkHello);
        else Say(self, other, *I(self, var::logHoho), sound::sfxSkHohoho);
        // dUp is cleared so the press that opened the shop does not also buy in the menu block
        // below.
        GSet(var::dUp, 0);
    }
    if (T(self, var::active) && Same(V(self, var::menuState), 1)) {
        if (GT(var::dRightPressed)) {
            // The cursor wraps over 0 to 3. wfxx kicks the panel 6 pixels the way it moved, and
            // Draw eases it back.
            Set(self, var::cursorAt, Less(V(self, var::cursorAt), 3) ? V(self, var::cursorAt) + 1 : 0);
            Ui(self, sound::sfxShopScroll);
            Set(self, var::wfxx, 6);
        }
        if (GT(var::dLeftPressed)) {
            Set(self, var::cursorAt, Greater(V(self, var::cursorAt), 0) ? V(self, var::cursorAt) - 1 : 3);
            Ui(self, sound::sfxShopScroll);
            Set(self, var::wfxx, -6);
        }
        if (GT(var::dUp)) Confirm(self, other);
        if (GT(var::padCancel)) Leave(self, other);
    }
    const double x = B(self, builtin::x), y = B(self, builtin::y);
    const double vx = ViewGet(self, other, kViewX), vy = ViewGet(self, other, kViewY);
    // The in-view test is strict on all four edges. The in-range voice plays once on entering the
    // view and again only after leaving it.
    if (Greater(x, vx) && Less(x, vx + ViewGet(self, other, kViewWidth)) && Greater(y, vy) &&
        Less(y, vy + ViewGet(self, other, kViewHeight))) {
        if (!T(self, var::shopInView)) {
            Set(self, var::shopInView, 1);
            Voice(self, sound::sfxSkInRange);
        }
    } else {
        Set(self, var::shopInView, 0);
    }
    if (T(self, var::shopInView)) {
        // While in view, passing right of the keeper plays the anger voice once. Going back left
        // clears it.
        if (Greater(GV(var::plx), V(self, var::keeperx))) {
            if (!T(self, var::keeperAngry)) {
                Set(self, var::keeperAngry, 1);
                Voice(self, sound::sfxSkAnger);
            }
        } else {
            Set(self, var::keeperAngry, 0);
        }
    }
    if (GT(var::death)) {
        Set(self, var::active, 0);
        // On death the shop stops taking input and loses its collision mask.
        BSet(self, builtin::mask_index, sprite::noMask);
    }
    if (T(self, var::exitShop)) {
        // Leaving resets the conversation state and returns control to the player.
        Set(self, var::active, 0);
        GSet(var::noControl, 0);
        Set(self, var::speaking, 0);
        Set(self, var::menuState, 0);
        Set(self, var::exitShop, 0);
    }
    Run(vnx_Script_scrCheckThisSignStep, self, other);
}

double Price(CInstance* self, int32_t id) {
    const int32_t row = std::clamp(id, 0, 66999) * kRow;
    // A worked price: ug base 150 in area 3 gives 150 + 400 = 550, doubled in hard mode to 1100.
    // playStyle 4 takes 3 * Round(110), leaving 770, and pugMember takes Round(77), leaving 693.
    // The id is clamped to 0..66999.
    double price = Real(At(G(var::ug), row + 5)) + 200 * (GV(var::area) - 1);
    if (GT(var::hardMode)) price *= 2;
    if (Same(GV(var::playStyle), 4)) price -= Round(price / 10) * 3;
    if (GT(var::pugMember)) price -= Round(price / 10);
    (void)self;
    return price;
}

void Stock(CInstance* self, CInstance* other) {
    SValue* sale = I(self, var::saleUg);
    for (int32_t i = 1; i <= 3; ++i) {
        // Every slot starts at id 100 with one in stock before its item is drawn.
        SetAt(sale, i * kRow + 0, R(100));
        SetAt(sale, i * kRow + 1, R(1));
    }
    auto draw = [&](double low, double high) { return Call(self, other, func::irandom_range, {R(low), R(high)}); };
    SetAt(sale, 1 * kRow, draw(100, 101));
    // Slot 1 is drawn from 100 to 101, then forced to 100 whenever AtLeast(2, playerHp) holds.
    if (AtLeast(2, GV(var::playerHp))) SetAt(sale, 1 * kRow, R(100));
    // Slot 2 is redrawn from 100 to 103 until it differs from slot 1.
    do SetAt(sale, 2 * kRow, draw(100, 103));
    while (Equal(Slot(self, 2, 0), Slot(self, 1, 0)));
    // Slot 3 is drawn, then drawn again at least once more until it differs
    // from both others: two draws or more, in the shared random sequence.
    SetAt(sale, 3 * kRow, draw(102, 105));
    do SetAt(sale, 3 * kRow, draw(102, 105));
    while (Equal(Slot(self, 3, 0), Slot(self, 2, 0)) || Equal(Slot(self, 3, 0), Slot(self, 1, 0)));
}

void Text(CInstance* self, CInstance* other, double x, double y, const SValue& text, bool red = false) {
    // The text is always centred, and drawn with the red border when red is set.
    Call(self, other, func::draw_set_halign, {R(kCentre)});
    Run(red ? vnx_Script_scrDrawBorderTextRed : vnx_Script_scrDrawBorderTextBlack, self, other, {R(x), R(y), text});
}

}  // namespace

void vnx_Object_Shop_Create_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Shop_Create_0");
    event_inherited_native(self, other);
    const double x = B(self, builtin::x), y = B(self, builtin::y);
    Set(self, var::xx, x);
    Set(self, var::yy, y);
    Set(self, var::thank, 0);
    // radio stays -1 in area 5, where no shop music is started.
    Set(self, var::radio, -1);
    if (!Same(GV(var::area), 5)) {
        const int32_t music = Same(GV(var::area), 3) ? sound::bgmShopAqua : sound::bgmShopCave;
        *I(self, var::radio) = Call(self, other, func::audio_play_sound, {R(music), R(100), R(1)});
        Call(self, other, func::audio_sound_gain, {*I(self, var::radio), R(0), R(0)});
    }
    Set(self, var::shopBgm, 0);
    Set(self, var::speaking, 0);
    Set(self, var::checkThis, 0);
    trace.Line(14);
    const double tablex = V(self, var::xx) + 64;
    Set(self, var::tablex, tablex);
    Create(self, tablex, y, object::shopTable);
    SValue* cases = I(self, var::glassCase);
    // The three cases sit at tablex - 19, tablex and tablex + 19, 9 pixels above the shop.
    for (int32_t i = 1; i <= 3; ++i) SetAt(cases, i, Create(self, tablex + 19 * (i - 2), y - 9, object::shopCase));
    Create(self, V(self, var::xx), V(self, var::yy) + 8, object::objInvisWall);
    *I(self, var::keeper) = Create(self, V(self, var::xx) + 18, y, object::shopKeeper);
    const double keeperX = Real(BuiltinOn(Real(Keeper(self)), builtin::x));
    Set(self, var::keeperx, keeperX);
    Set(self, var::keeperAngry, 0);
    Set(self, var::shopInView, 0);
    *I(self, var::myRisingText) = Create(self, -100, -100, object::fxRisingText);
    // cSp is the arrow's animation speed in frames per draw. The cursor starts on slot 1.
    for (auto [slot, value] : {std::pair{var::exitShop, 0.0}, {var::menuState, 0.0}, {var::cursorAt, 1.0}, {var::cIndex, 0.0},
                               {var::cSp, 0.25}, {var::wfxx, 0.0}, {var::active, 0.0}})
        Set(self, slot, value);
    Set(self, var::msgx, keeperX + 2);
    trace.Line(30);
    Stock(self, other);
    SValue* prices = I(self, var::itemPrice);
    SValue* items = I(self, var::casedItem);
    for (int32_t i = 1; i <= 3; ++i) {
        // Each slot's price comes from Price with the slot's item id. An obtainable item is placed
        // 1 pixel above each case and tagged with that id through whichUg.
        SetAt(prices, i, R(Price(self, Real_TruncToInt32(Real(Slot(self, i, 0))))));
        const double caseId = Real(At(cases, i));
        const SValue item = Create(self, Real(BuiltinOn(caseId, builtin::x)), Real(BuiltinOn(caseId, builtin::y)) - 1,
                                   object::objObtainableUg);
        SetAt(items, i, item);
        SetOn(item, var::whichUg, Slot(self, i, 0));
    }
    // scrShopAssignText runs last, once saleUg, itemPrice and casedItem are filled.
    Run(vnx_Script_scrShopAssignText, self, other);
}

void vnx_Object_Shop_Step_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Shop_Step_0");
    (void)other;
    // Body runs inside With over object::Shop, with this instance passed as other.
    With(self, self, double(object::Shop), [&](CInstance* shop) { Body(shop, self); });
}

void vnx_Object_Shop_Step_2(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Shop_Step_2");
    const double y = B(self, builtin::y), vy = ViewGet(self, other, kViewY);
    // The shop is removed only in rmMain, when it is more than 320 pixels above the view's top or
    // more than 3000 below it. Its music is stopped first.
    if (!(Less(y, vy - 320) || Greater(y, vy + 3000))) return;
    if (!Equal(BuiltinGet(self, builtin::room), R(room::rmMain))) return;
    if (Truth(Call(self, other, func::audio_is_playing, {*I(self, var::radio)})))
        Call(self, other, func::audio_stop_sound, {*I(self, var::radio)});
    Call(self, other, func::instance_destroy);
}

void vnx_Object_Shop_Other_5(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Shop_Other_5");
    // The radio is stopped here if it is still playing.
    if (Truth(Call(self, other, func::audio_is_playing, {*I(self, var::radio)})))
        Call(self, other, func::audio_stop_sound, {*I(self, var::radio)});
}

void vnx_Object_Shop_Draw_0(CInstance* self, CInstance* other) {
    Trace trace("vnx_Object_Shop_Draw_0");
    Call(self, other, func::draw_self);
    Call(self, other, func::draw_set_halign, {R(kCentre)});
    const double boxx1 = ViewGet(self, other, kViewX);
    const double boxy1 = ViewGet(self, other, kViewY) + GV(var::g_cameraHeight) / 2 - 85;
    Set(self, var::boxx1, boxx1);
    Set(self, var::boxy1, boxy1);
    // wfxx eases toward 0 by 1 per draw, so a kick of 6 settles in six draws.
    if (!Same(V(self, var::wfxx), 0)) Set(self, var::wfxx, V(self, var::wfxx) - Sign(V(self, var::wfxx)));
    Call(self, other, func::draw_set_halign, {R(kCentre)});
    if (T(self, var::active)) {
        trace.Line(10);
        const double frames = Real(Call(self, other, func::sprite_get_number, {R(sprite::sprShopArrow)}));
        // cIndex advances cSp per draw and wraps by the arrow's frame count.
        Set(self, var::cIndex, V(self, var::cIndex) + V(self, var::cSp));
        if (Greater(V(self, var::cIndex), frames - 1)) Set(self, var::cIndex, V(self, var::cIndex) - frames);
        Call(self, other, func::draw_sprite, {R(sprite::sprShopDesc), R(0), R(boxx1), R(boxy1)});
        if (Same(V(self, var::menuState), 1)) {
            const int32_t at = Cursor(self);
            const double wfxx = V(self, var::wfxx);
            // The arrow sits at tablex - 38 + 19 * cursorAt. Slot 1 puts it at tablex - 19, over
            // the first case. Back (0) puts it at tablex - 38, drawn rotated by 270.
            const double arrowx = V(self, var::tablex) - 38 + 19 * V(self, var::cursorAt) - wfxx;
            Set(self, var::arrowx, arrowx);
            const double arrowy = B(self, builtin::y) - 28;
            if (Greater(V(self, var::cursorAt), 0)) {
                Call(self, other, func::draw_sprite, {R(sprite::sprShopArrow), *I(self, var::cIndex), R(arrowx), R(arrowy)});
                Call(self, other, func::draw_sprite, {R(sprite::sprShopArrowS), *I(self, var::cursorAt), R(arrowx), R(arrowy)});
            } else {
                Call(self, other, func::draw_sprite_ext,
                     {R(sprite::sprShopArrow), *I(self, var::cIndex), R(arrowx), R(arrowy), R(1), R(1), R(270), R(16777215), R(1)});
            }
            Call(self, other, func::draw_set_valign, {R(kCentre)});
            const double cx = boxx1 + 80 + wfxx;
            // The box shows the Back text, the sold-out text, or the item's sprite, name, price
            // and description.
            if (at == 0) {
                Text(self, other, cx, boxy1 + 36, *I(self, var::txtBack));
            } else if (!Greater(Real(Slot(self, at, 1)), 0)) {
                Text(self, other, cx, boxy1 + 36, *I(self, var::txtPurchase));
            } else {
                trace.Line(30);
                // The item's sprite comes from column 2 of its ug row.
                const int32_t row = std::clamp(Real_TruncToInt32(Real(Slot(self, at, 0))), 0, 66999) * kRow;
                Call(self, other, func::draw_sprite, {At(G(var::ug), row + 2), R(0), R(cx), R(boxy1 + 36)});
                Text(self, other, cx, boxy1 + 12, At(I(self, var::localItemName), at));
                const SValue price = At(I(self, var::itemPrice), at);
                STextBuffer label;
                label.AppendValue(Call(self, other, func::string, {price}));
                label.Append(" G");
                // The price shows with " G" appended, and turns red when currency is below it.
                Text(self, other, cx, boxy1 + 54, SValue::String(label.Text()), Less(GV(var::currency), Real(price)));
                Call(self, other, func::draw_set_valign, {R(kCentre)});
                Text(self, other, cx, boxy1 + 80, At(I(self, var::localItemDesc), at));
            }
        }
    }
    Run(vnx_Script_scrCheckThisDraw, self, other);
}
