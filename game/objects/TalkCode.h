// What the text boxes and the talking characters share: texts joined and
// read character by character as the game's string built-ins count them,
// the boxes' panel position, and the characters' contact test, facing and
// the three shapes of their conversation.
#pragma once
#include <string>

#include "../scripts/GameCode.h"
#include "Code/Code_Array.h"

GAME_SCRIPT(scrCheckThisSignStep);
GAME_SCRIPT(scrCheckThisDraw);
GAME_SCRIPT(scrTextBoxNormal);
GAME_SCRIPT(scrTextBoxChoice);
GAME_SCRIPT(TimeStopBound);
void vnx_Object_parentInteractable_Create_0(CInstance* self, CInstance* other);
void vnx_Object_parentInteractable_Step_0(CInstance* self, CInstance* other);
void vnx_Object_parentInteractable_Draw_0(CInstance* self, CInstance* other);

namespace talk {

using namespace gc;
using namespace game;

inline SValue S(const char* text) { return SValue::String(text); }
inline std::string TextOf(const SValue& v) {
    return v.Kind() == VALUE_STRING && v.pString && v.pString->text ? v.pString->text : "";
}
// a + b as the game joins two texts.
inline SValue Join(const SValue& a, const SValue& b) { return SValue::String((TextOf(a) + TextOf(b)).c_str()); }
inline bool SameText(const SValue& a, const char* b) { return a.Kind() == VALUE_STRING && TextOf(a) == b; }
inline bool SameText(const SValue& a, const SValue& b) { return a.Kind() == VALUE_STRING && b.Kind() == VALUE_STRING && TextOf(a) == TextOf(b); }

// string_char_at(text, position), 1-based; "" past the end.
inline SValue CharAt(CInstance* self, const SValue& text, double position) {
    return Call(self, nullptr, func::string_char_at, {text, R(position)});
}
inline double Length(CInstance* self, const SValue& text) { return Real(Call(self, nullptr, func::string_length, {text})); }
inline bool Japanese() { return Truth(*G(var::languageJp)); }

// A box's panel: the top-left corner of view 0, 58 pixels down.
inline void PanelPlace(CInstance* self, CInstance* other) {
    const SValue vx = Run(vnx_Script___view_get, self, other, {R(0), R(0)});
    const SValue vy = Run(vnx_Script___view_get, self, other, {R(1), R(0)});
    I(self, var::textboxx)->SetReal(Real(vx));
    I(self, var::textboxy)->SetReal(Real(vy) + 58);
}
inline void PanelDraw(CInstance* self, CInstance* other) {
    const double bx = Real(*I(self, var::textboxx)), by = Real(*I(self, var::textboxy));
    Call(self, other, func::draw_sprite, {R(sprite::sprTextBox), R(0), R(bx), R(by)});
    Call(self, other, func::draw_set_colour, {R(0xFFFFFF)});
    Call(self, other, func::draw_set_halign, {R(0)});
    Call(self, other, func::draw_set_valign, {R(0)});
    Call(self, other, func::draw_text,
         {R(bx + 6), R(by + 6), Call(self, other, func::string_hash_to_newline, {*I(self, var::drawText)})});
}

// The character's collision mask placed at (xx, yy) meets the player.
inline bool Contact(CInstance* self, CInstance* other) {
    return Truth(Call(self, other, func::place_meeting, {*I(self, var::xx), *I(self, var::yy), R(object::objPlayer_n)}));
}
// 1 when the player is left of or at the character, else -1.
inline double Facing(CInstance* self) {
    const double plx = Real(*G(var::plx)), xx = Real(*I(self, var::xx));
    return Greater(plx, xx) ? -1 : 1;
}
inline void FacePlayer(CInstance* self) { BuiltinSet(self, builtin::image_xscale, ARRAY_INDEX_NONE, R(Facing(self))); }
// The player turns to the character as a conversation starts.
inline void PlayerFaces(CInstance* self) {
    const SValue facing = R(Facing(self));
    With(self, self, object::objPlayer_n, [&](CInstance* player) { BuiltinSet(player, builtin::image_xscale, ARRAY_INDEX_NONE, facing); });
}
inline bool WantsToTalk(CInstance* self, CInstance* other) {
    return Contact(self, other) && Truth(*G(var::interactable)) && Truth(*G(var::dUp));
}

// Create's common beginning: the parent's defaults, the animation, the place.
inline void Begin(CInstance* self, CInstance* other, double speed) {
    vnx_Object_parentInteractable_Create_0(self, other);
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(speed));
    I(self, var::speaking)->SetReal(0);
    I(self, var::xx)->SetReal(Real(BuiltinGet(self, builtin::x)));
    I(self, var::yy)->SetReal(Real(BuiltinGet(self, builtin::y)));
}
// The Create of a text or switch character; imgSp only where the character keeps one.
inline void TextCreate(CInstance* self, CInstance* other, const SValue& text, bool keepsSpeed) {
    vnx_Object_parentInteractable_Create_0(self, other);
    BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0.1));
    if (keepsSpeed) I(self, var::imgSp)->SetReal(0.1);
    I(self, var::speaking)->SetReal(0);
    I(self, var::xx)->SetReal(Real(BuiltinGet(self, builtin::x)));
    I(self, var::yy)->SetReal(Real(BuiltinGet(self, builtin::y)));
    *I(self, var::npcDialogue) = text;
    I(self, var::textOver)->SetReal(0);
    I(self, var::checkThis)->SetReal(0);
}
inline void Answers(CInstance* self, const char* first, const char* second) {
    SetAt(I(self, var::answer), 0, S(first));
    SetAt(I(self, var::answer), 1, S(second));
    SetAt(I(self, var::choice), 0, R(-1));
}
inline double Choice(CInstance* self) { return Real(At(I(self, var::choice), 0)); }

inline void StartTalking(CInstance* self) {
    I(self, var::speaking)->SetReal(1);
    G(var::noControl)->SetReal(1);
    PlayerFaces(self);
}

// The Step of a text character (switch: a switch character) from the freeze
// on; the action of a switch character runs where the conversation ends.
// Answers false when the freeze ended the event.
template <typename Action>
bool TalkStep(CInstance* self, CInstance* other, bool freeze, bool switcher, Action action) {
    if (freeze) {
        if (!Truth(Run(vnx_Script_TimeStopBound, self, other))) {
            BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, R(0));
            return false;
        }
        BuiltinSet(self, builtin::image_speed, ARRAY_INDEX_NONE, *I(self, var::imgSp));
    }
    FacePlayer(self);
    SValue* ok = I(self, var::interactOk);
    if (!Truth(*ok) && !Contact(self, other)) ok->SetReal(1);
    if (Real(*I(self, var::speaking)) == 1) {
        if (Real(*I(self, var::textOver)) == 1) {
            I(self, var::speaking)->SetReal(0);
            I(self, var::textOver)->SetReal(0);
            G(var::noControl)->SetReal(0);
            ok->SetReal(0);
            if (switcher) {
                ok->SetReal(1);
                action();
            }
        }
    } else if (WantsToTalk(self, other)) {
        StartTalking(self);
        if (switcher) I(self, var::textOver)->SetReal(1);
        else Run(vnx_Script_scrTextBoxNormal, self, other, {*I(self, var::npcDialogue)});
    }
    vnx_Object_parentInteractable_Step_0(self, other);
    return true;
}
inline bool TextStep(CInstance* self, CInstance* other, bool freeze = true) {
    return TalkStep(self, other, freeze, false, [] {});
}

// The Step of a question character; answer() runs while an answer waits,
// after which choice[0] is -1 again. before() runs just before asking.
template <typename Before, typename Answer>
void QuestionStep(CInstance* self, CInstance* other, Before before, Answer answer) {
    vnx_Object_parentInteractable_Step_0(self, other);
    FacePlayer(self);
    if (Real(*I(self, var::speaking)) == 0 && WantsToTalk(self, other)) {
        before();
        StartTalking(self);
        Run(vnx_Script_scrTextBoxChoice, self, other,
            {*I(self, var::npcDialogue), At(I(self, var::answer), 0), At(I(self, var::answer), 1), R(0), R(0)});
    }
    if (Real(*I(self, var::speaking)) == 1 && !Equal(At(I(self, var::choice), 0), R(-1))) {
        answer();
        SetAt(I(self, var::choice), 0, R(-1));
    }
}
template <typename Answer>
void QuestionStep(CInstance* self, CInstance* other, Answer answer) {
    QuestionStep(self, other, [] {}, answer);
}

// Draw of the characters with their own: the sprite, then the parent's
// Draw (the sprite once more and the marker).
inline void TalkDraw(CInstance* self, CInstance* other) {
    Call(self, other, func::draw_self);
    vnx_Object_parentInteractable_Draw_0(self, other);
}
// Alarm 0: the collision mask becomes the sprite.
inline void MaskFromSprite(CInstance* self) {
    BuiltinSet(self, builtin::mask_index, ARRAY_INDEX_NONE, BuiltinGet(self, builtin::sprite_index));
}

}  // namespace talk
